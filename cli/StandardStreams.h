// The standard input, output and error as C++ streams, for the runs that print.
// <iostream>'s own streams are set up at every start, with the whole C++ locale
// behind them (about 0.6 MB of the library's pages resident), also for the window,
// which prints nothing through them; these exist only where they are made.
#pragma once

#include <ext/stdio_sync_filebuf.h>

#include <cstdio>
#include <istream>
#include <ostream>

struct StandardStreams {
  // Unbuffered over C's stdin, stdout and stderr, as std::cin, std::cout and
  // std::cerr are, so that lines printed with fprintf keep their order with them.
  __gnu_cxx::stdio_sync_filebuf<char> inBuffer{stdin}, outBuffer{stdout}, errBuffer{stderr};
  std::istream in{&inBuffer};
  std::ostream out{&outBuffer};
  std::ostream err{&errBuffer};
};
