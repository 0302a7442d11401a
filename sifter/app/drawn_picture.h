#pragma once
// A decoder's picture as the windows show it: drawn by the engine (stretched,
// with its caption) into an image of the size it is shown at. Made on the
// thread that last prepared the decoder, so that the window thread never
// reads a decoder while a worker fills it.

#include <QImage>

#include "sifter/search_engine.h"

namespace sifter::app {

// Black where the decoder holds no picture.
QImage DrawnDisplay(const CSearchEngine& engine, QSize size);
QImage DrawnPlayer(const CSearchEngine& engine, QSize size);

}  // namespace sifter::app
