// Which drawing objects are alive. Every handle the drawing calls take is looked up
// here before it is followed, so a deleted, foreign or wrong-kind handle is refused
// with the call's failure value instead of being dereferenced.
#pragma once

#include "platform/drawing/src/GdiObjects.h"

void RegisterGdiObject(const void* object, GdiKind kind);
void UnregisterGdiObject(const void* object);
bool IsLiveGdiObject(const void* object, GdiKind kind);

// True while a live device context has the object selected (a font, brush, pen or
// bitmap); such an object cannot be deleted.
bool IsSelectedInAnyDc(const void* object);
