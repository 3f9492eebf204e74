// The accessible names and descriptions of the window's controls, given to the system's
// accessibility through its dynamic annotation, so that a screen reader reads what the tooltips
// show. One seam, so that the window's calls can be recorded where the system cannot read
// annotations back.
#pragma once

#include "ui/win32/win32_api.h"

#include <memory>
#include <string_view>

namespace ui {

class Annotations {
 public:
  virtual ~Annotations() = default;

  // Gives `control` the accessible name `name` and description `description` (UTF-8); an empty one
  // leaves the control's own. Never throws (but bad_alloc).
  virtual void Annotate(HWND control, std::string_view name, std::string_view description) = 0;

  // Takes back what Annotate gave `control`; called while the control still exists. Never throws.
  virtual void Clear(HWND control) = 0;
};

// The system's annotation service (oleacc's, through COM). COM is loaded at the first Annotate,
// when the window is made: a run that never makes one never loads it. Where the system has no
// service nothing is annotated. Never throws (but bad_alloc).
std::unique_ptr<Annotations> MakeSystemAnnotations();

}  // namespace ui
