// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Channel 1 through the screen reader itself. While a screen reader listens on the
// accessibility bus, the game's texts go to it as notifications of the game's window and
// nothing goes to the speech server; with none listening, the speech server speaks them
// as before. Either way every burst is shown as the caption and kept in the history.
//
// A burst is what the game says between two waits for the player: the texts go out
// together, in order, as one notification, because the screen reader cuts off whatever it
// is saying at each new one. A sound the game waits for, a box and the end of the program
// end a burst early, so that what was said before is heard meanwhile. A burst that comes
// while the reader may still be saying the game's previous one is held back until that
// one is likely done (never when the text asks to interrupt).
//
// The windows implement IReaderNotices; the speech class knows nothing else of them.

#include "speech/SpeechEngines.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace quillow {

class IReaderNotices {
public:
    virtual ~IReaderNotices() = default;
    // A screen reader listens on the accessibility bus now.
    virtual bool ScreenReaderListening() = 0;
    // One burst: shown as the caption and kept in the history; with toReader also handed
    // to the screen reader as a notification.
    virtual void Present(const QString& burst, bool toReader) = 0;
    // Lets the screen reader fetch the notification just shown, before the game blocks
    // (on a sound, or at its end). True once it has, false at the deadline.
    virtual bool LetReaderTake(std::chrono::steady_clock::time_point deadline) = 0;
    // The screen reader has fetched the notification shown last. One that is never
    // fetched found nobody listening (the reader quit a moment ago): the speech server
    // says it after all.
    virtual bool Taken() = 0;
};

// The windows install theirs; nullptr removes it.
void SetReaderNotices(IReaderNotices* notices);
IReaderNotices* ReaderNotices();

// The game is about to wait (a sound it waits for, a box): what it said since the last
// wait goes out now.
void EndSpeechBurst();

// How long the screen reader is taken to need for a burst at its usual rate.
std::chrono::milliseconds ReaderTimeFor(const QString& burst);

// Channel 1's engine: the screen reader while one listens, else the speech server that
// `speechServer` makes (made at its first text).
std::unique_ptr<IScreenReaderEngine>
MakeScreenReaderRouter(std::function<std::unique_ptr<IScreenReaderEngine>()> speechServer);

} // namespace quillow
