// POSITION: an opaque place in a collection, nullptr past the end.
#pragma once

struct KorlaCollectionPosition;
using POSITION = KorlaCollectionPosition*;
