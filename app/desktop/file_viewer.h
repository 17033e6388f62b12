// The result viewer: a window showing a text file of any length. Only the rows on screen are
// fetched from the paged line collection, so the file is never held in memory as a whole.
#pragma once

#include <final/final.h>

#include <iosfwd>
#include <string>

#include "app/desktop/paged_line_collection.h"

class VFileViewer : public finalcut::FWidget {
 public:
  static constexpr std::uint32_t kPageSize = 1000;

  VFileViewer(const std::string& file_name, finalcut::FWidget* parent);

  bool valid() const { return lines.valid(); }
  bool showsFile(const std::string& path) const { return lines.isFile(path); }
  // Scrolls so that line y, column x is at the top left (clamped to the scroll range).
  void scrollTo(int x, int y);
  finalcut::FPoint delta() const { return {left, top}; }

  // The viewer as a stream keeps it: the file's name and the scroll position. Reading one back
  // scans the file again and scrolls to where the viewer stood (as far as the file still reaches).
  void write(std::ostream& out) const;
  static std::string readFileName(std::istream& in, finalcut::FPoint* delta);

 protected:
  void adjustSize() override;
  void draw() override;
  void onKeyPress(finalcut::FKeyEvent* event) override;
  void onWheel(finalcut::FWheelEvent* event) override;
  void onMouseDown(finalcut::FMouseEvent* event) override;

 private:
  int textColumns() const;
  int textRows() const;
  int lastTop() const;
  int lastLeft() const;
  void updateBars();
  void cb_vbar(const finalcut::FWidget*);
  void cb_hbar(const finalcut::FWidget*);
  static int followBar(const finalcut::FScrollbar& bar, int current, int page);
  void reportError(const char* text);

  finalcut::FScrollbarPtr vbar{};
  finalcut::FScrollbarPtr hbar{};
  std::string fileName;
  VPagedLineCollection lines;
  int left = 0;
  int top = 0;
};

// A window holding one viewer, filling the desktop between the menu bar and the status line.
class VFileWindow : public finalcut::FDialog {
 public:
  VFileWindow(const std::string& file_name, finalcut::FWidget* parent);

  bool valid() const { return viewer.valid(); }
  VFileViewer& fileViewer() { return viewer; }
  const VFileViewer& fileViewer() const { return viewer; }

  // A window for a viewer written by VFileViewer::write; null when the stream holds none.
  static VFileWindow* read(std::istream& in, finalcut::FWidget* parent);

 protected:
  void adjustSize() override;

 private:
  void placeViewer();

  VFileViewer viewer;
};
