#pragma once
// Where each control of the main window stands, in twips as the window was designed (15 twips make
// one logical pixel at 96 DPI). The window places its controls from this table and the geometry
// test checks them against it, so a position is written once.
#include <string_view>

namespace ravnel {

struct ControlPlace {
  std::string_view name;  // the control's objectName
  int left, top, width, height;
  bool sizesItself = false;  // a label that fits its text: only its position is fixed
};

inline constexpr int kForm1Width = 5415;
inline constexpr int kForm1Height = 6090;

// Image2, Image3 and Image6 stand inside Frame1; their places are relative to it.
inline constexpr ControlPlace kForm1Layout[] = {
    {"Label9", 0, 120, 1215, 255},
    {"Drive1", 1200, 120, 1815, 345},
    {"Command4", 3120, 120, 975, 345},
    {"Command5", 4080, 120, 1215, 345},
    {"Label1", 0, 600, 975, 375},
    {"Combo1", 1200, 600, 4095, 1530},
    {"Image1", 0, 1440, 1125, 2625},
    {"Pla", 1200, 2160, 735, 255},
    {"Label5", 2760, 2160, 1035, 345, true},
    {"Command2", 3960, 2160, 1335, 255},
    {"List9", 1200, 2520, 4095, 1410},
    {"M1", 0, 4080, 5295, 615},
    {"Frame1", 10, 4320, 5340, 495},
    {"Image2", 480, 255, 165, 180},
    {"Image3", 840, 260, 165, 180},
    {"Image6", 1200, 260, 165, 165},
    {"Label3", 1200, 4920, 585, 225, true},
    {"Label6", 1920, 4920, 45, 225, true},
    {"Label2", 120, 5280, 5175, 465},
    {"ScanProgress", 1200, 960, 4095, 1170},  // over the (then empty) list of the search box
};

void noSuchControlInTheLayout();  // never defined: reaching it at compile time is the error

// The place of the control called name; a name missing from the table does not compile.
consteval const ControlPlace& placeOf(std::string_view name) {
  for (const ControlPlace& place : kForm1Layout)
    if (place.name == name) return place;
  noSuchControlInTheLayout();
  return kForm1Layout[0];
}

}  // namespace ravnel
