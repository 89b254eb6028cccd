// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window of the game that exists once: the first access loads it (its Form_Load runs)
// without showing it; unloading it runs its unload handling (Form_Unload, where it has
// one) and destroys it, and a later access loads it afresh with its designed values.

namespace quillow {

template <class Form> class LoadedOnce {
public:
    static Form& Instance() {
        if (!loaded_) {
            Form* window = new Form;
            loaded_ = window;
            window->Form_Load();
        }
        return static_cast<Form&>(*loaded_);
    }
    static bool IsLoaded() { return loaded_ != nullptr; }
    // The window is hidden at once and destroyed once the current event is done: Unload
    // may run inside the window's own button or key handling.
    static void Unload() {
        if (!loaded_)
            return;
        Form* window = static_cast<Form*>(loaded_);
        loaded_->unloading_ = true;
        if constexpr (requires { window->Form_Unload(); })
            window->Form_Unload();
        loaded_ = nullptr;
        window->hide();
        window->deleteLater();
    }
    // Destroys the window without its unload handling (tests start each game afresh).
    static void Discard() {
        delete static_cast<Form*>(loaded_);
        loaded_ = nullptr;
    }

protected:
    LoadedOnce() = default;
    ~LoadedOnce() {
        if (loaded_ == this)
            loaded_ = nullptr;
    }
    LoadedOnce(const LoadedOnce&) = delete;
    LoadedOnce& operator=(const LoadedOnce&) = delete;

    bool unloading_ = false; // set once Unload has begun: the window's close is then ours

private:
    static inline LoadedOnce* loaded_ = nullptr;
};

} // namespace quillow
