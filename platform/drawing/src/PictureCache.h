// Pictures decoded before, remembered between runs: a skin's GIF takes far longer to
// decode than its pixels take to read back as runs of one colour. Each picture has
// a file of its own in the device's cache folder (pictures/, named after its path),
// holding the path, the file's stamp and the pixels. Only a picture of flat colours
// is kept (its runs take at most a quarter of its pixels' bytes: skins, not photos),
// and only one whose file has settled (modified and changed two seconds or more
// before it was decoded), so that any later write shows in the stamp. An entry whose
// stamp differs from the file's, or that is broken anywhere, is passed over as if
// absent; a failure to write is silent (it is a cache).
#pragma once

#include "platform/Gdi.h"
#include "platform/Image.h"

// The picture remembered for the file of this stamp, as a new screen-format bitmap;
// nullptr when the cache has none valid for it.
HBITMAP RecallPicture(const ImageFileStamp& stamp);
// Remembers the screen-format bitmap decoded from the file of this stamp, when the
// file has settled and the picture is of flat colours.
void RememberPicture(const ImageFileStamp& stamp, HBITMAP bitmap);
