#pragma once

// The media framework under Qt Multimedia (GStreamer on this platform). On its first use in a
// fresh home it builds its plugin registry, which holds up the calling thread for a good part of a
// second; Qt Multimedia does that on the GUI thread when the first player is made.
namespace platform::media {

// Readies the framework on the global queue, once per process (later calls do nothing), so that
// the first player finds it ready. A player made while it is still under way waits only for the
// rest. Does nothing when Qt Multimedia is told to use another backend or the framework's library
// is not there.
void prepareInBackground();

// Whether prepareInBackground() has been called in this process.
bool prepareRequested();

}  // namespace platform::media
