/*
 * Finds a moment of one camera through ever finer grids of pictures. Build reads the clicked
 * frame's time, narrows searched_ by it, lays out the cells and calls move_ for the times they
 * cover. The found flags it records decide which cells may be opened at the next level.
 */
#include "replay/ui/thumbnail_search.h"

#include <algorithm>

#include "platform/recstore/mp4db.h"
#include "replay/display_layout.h"

namespace replay {

namespace {

constexpr uint16_t kMarker = 0x0202;

bool ValidDate(const win::SYSTEMTIME& t) {
  return t.wYear >= 1 && t.wYear < 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay < 32;
}

}  // namespace

CThumbnailSearch::CThumbnailSearch(CDisplayManager& display, MoveToTime move)
    : display_(display), move_(std::move(move)) {}

void CThumbnailSearch::Start(int year, int month, int day, int camera) {
  searched_ = {};
  searched_.wYear = static_cast<uint16_t>(year);
  searched_.wMonth = static_cast<uint16_t>(month);
  searched_.wDay = static_cast<uint16_t>(day);
  camera_ = camera;
  // No level matches -1, so LayOut creates the cells even if the last search was also at level 0.
  level_ = -1;
  Build(0, -1, true);
}

win::SYSTEMTIME CThumbnailSearch::At(int hour, int minute) const {
  win::SYSTEMTIME t = searched_;
  t.wHour = static_cast<uint16_t>(hour);
  t.wMinute = static_cast<uint16_t>(minute);
  t.wSecond = 0;
  t.wMilliseconds = 0;
  return t;
}

bool CThumbnailSearch::ViewTime(int view, win::SYSTEMTIME& time) const {
  const CVideoView* v = display_.view(view);
  if (v == nullptr || !v->HasFrame() || v->frame().header.marker != kMarker || !ValidDate(v->frame().header.time)) {
    return false;
  }
  time = v->frame().header.time;
  return true;
}

void CThumbnailSearch::LayOut(int level, int count, int columns) {
  display_.ClearFrames();
  // Rebuilding the same level keeps its cells and only clears their frames.
  if (level != level_) display_.ShowThumbnailCells(ThumbnailGrid(display_.displayRect(), count, columns));
  level_ = level;
  display_.SetThumbnailLevel(level);
}

bool CThumbnailSearch::Build(int level, int view, bool force) {
  win::SYSTEMTIME clicked{};
  // Must be read before LayOut, which clears the frame holding it.
  const bool hasTime = ViewTime(view, clicked);
  switch (level) {
    case 0:
      LayOut(0, 24, 6);
      caption_ = " Tryb 24 godziny";
      hours_.fill(false);
      for (int hour = 0; hour < 24; ++hour) {
        // Tries minutes until one yields a frame: if minute 12 is the first to succeed, the hour
        // takes 13 calls, and an empty hour takes 60.
        for (int minute = 0; minute < 60 && !hours_[static_cast<size_t>(hour)]; ++minute) {
          hours_[static_cast<size_t>(hour)] = move_(At(hour, minute), camera_, recstore::kFirstOfHour);
        }
      }
      return true;
    case 1: {
      // A forced build without a valid frame time goes on with the hour already in searched_.
      if (!force && !(hasTime && hourFound(view))) return false;
      if (hasTime) searched_.wHour = clicked.wHour;
      LayOut(1, 6, 3);
      caption_ = " Tryb 10 minut  ";
      blocks_.fill(false);
      for (int block = 0; block < 6; ++block) {
        for (int minute = block * 10; minute < block * 10 + 10 && !blocks_[static_cast<size_t>(block)]; ++minute) {
          blocks_[static_cast<size_t>(block)] = move_(At(searched_.wHour, minute), camera_, recstore::kFirstOfMinute);
        }
      }
      return true;
    }
    case 2: {
      if (!force && !(hasTime && blockFound(view))) return false;
      if (hasTime) searched_.wMinute = clicked.wMinute;
      LayOut(2, 10, 5);
      caption_ = " Tryb 1 minuta ";
      // Rounds down to the block's start: minute 37 gives 30, so the cells cover 30 to 39.
      const int first = searched_.wMinute / 10 * 10;
      for (int i = 0; i < 10; ++i) {
        move_(At(searched_.wHour, first + i), camera_, recstore::kFirstOfMinute);
        minutes_[static_cast<size_t>(i)] = true;  // every cell, recorded or not
      }
      return true;
    }
    case 3: {
      // Here force is not consulted: the single camera needs an actual time to move to.
      if (!(hasTime && minuteFound(view))) return false;
      level_ = 3;
      display_.SetThumbnailLevel(3);
      display_.ShowSingle(camera_);
      move_(At(clicked.wHour, clicked.wMinute), camera_, recstore::kFirstOfMinute);
      return true;
    }
    default:
      level_ = level;
      display_.SetThumbnailLevel(level);
      return true;
  }
}

bool CThumbnailSearch::StepLevel(bool finer, int view) {
  // Going back is forced because the view index belongs to the finer grid and says nothing about
  // the coarser level's found flags.
  if (finer) return Build(std::min(level_ + 1, 3), view, false);
  return Build(std::max(level_ - 1, 0), view, true);
}

}  // namespace replay
