// The dictionary reader on arbitrary bytes, UTF-16 after FF FE or 8-bit text.
#include "FuzzDevice.h"
#include "localization/Dictionary.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzDevice(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile("fuzz_dictionary.txt", data, size);
  TheDictionary.pairs.Clear();
  if (!TheDictionary.Load(u"\\Windows\\fuzz_dictionary.txt")) abort();
  for (int i = 0; i < TheDictionary.pairs.count; ++i)
    TheDictionary.FindTranslation(TheDictionary.pairs.sources[i]);
  return 0;
}
