#pragma once

class QWidget;

// Taps on a page that slides (a pushed screen, a page laid over the whole screen). A press lands on
// the control drawn under the finger, as ever; what follows it (the moves and the release) is
// judged in the page's own frame, as if the page had held still since the press. So a tap that
// lands while the page slides presses the control it landed on, however far the slide carries the
// control before the finger comes up, as a tap on an element in flight reaches it; a finger that
// moves off the control still lets it go.
namespace motion {

// Marks `page` as one that slides. Its taps are judged as above from now on, for as long as it
// lives. GUI thread only.
void keepTapsOnSlide(QWidget* page);

}  // namespace motion
