#pragma once

#include "ui/accessibility/Focus.h"
#include "ui/accessibility/Keys.h"
#include "ui/accessibility/Overlays.h"
#include "ui/accessibility/Reader.h"

// What screen readers and keyboard users meet, in one place: names, pictures hidden from readers,
// roles and selection marks, and overlays that are modal for both while they are shown.
//
// Readers see the app through accessible interfaces (QAccessible). Every plain container (a
// QWidget subclass without an interface of Qt's own) gets one of ours, which honours what is set
// here and leaves out of the tree:
//   - widgets hidden with hide() or setHidden(), and bundled pictures (BundledPicture) that have
//     no name: a picture is decorative until it is named;
//   - plain containers with nothing for a reader: no name, no role of their own, no keyboard
//     focus and nothing readable inside (backgrounds, shadows, custom-drawn decoration);
//   - while an overlay is modal, everything its window holds outside the overlay.
// Widgets with an interface of Qt's own (labels, buttons, line edits, ...) keep it, unless they are
// given a role, a selection mark or are hidden here; then they get ours too.
//
// All of it is for the GUI thread.
//
// Each rule has its own header: the reader (Reader.h), overlays (Overlays.h), the focus and its
// hand-over (Focus.h), the keys (Keys.h). This one gathers them.
