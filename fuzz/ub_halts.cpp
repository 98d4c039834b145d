// Not a fuzz target: proof that this build stops at undefined behaviour. Built with
// the targets' flags, it overflows a signed integer on its first input; scripts/test
// fails unless that ends the run.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t size) {
  volatile int largest = INT_MAX;  // kept from the optimiser, so the check is compiled in
  int sum = largest + 1 + int(size % 2);
  std::printf("not stopped at %d\n", sum);
  return 0;
}
