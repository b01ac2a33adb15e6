#pragma once
// What the program needs of the window system. The Win32 build draws real
// windows; tests use a layer of their own.

#include <string>
#include <string_view>

#include "base/status.h"

namespace dravin {

enum class Form { frmSplash, frmExplainnl, frmDravinnl };
enum class Control { imgProceed, imgCancel };

// MessageBox flags the program uses.
inline constexpr unsigned kMbOkExclamation = 0x30;
inline constexpr unsigned kMbOkError = 0x10;

// What the window layer tells the program. A modal box inside a handler lets
// the layer make a click or close call before that handler has ended; the
// program drops such a call, so each runs to its end (or to the end of the
// program) before the next.
class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void formLoad(Form form) = 0;               // after a window is built, before it can show
    virtual void click(Form form, Control control) = 0;  // a picture button was clicked
    // The person closed the window, or someone else destroyed it (the layer
    // has already forgotten it then).
    virtual void closed(Form form) = 0;
};

class WindowLayer {
public:
    virtual ~WindowLayer() = default;

    // Builds the window hidden when it is not loaded, then calls formLoad.
    virtual Status load(Form form) = 0;
    // Loads when needed, makes it visible and returns at once.
    virtual Status show(Form form) = 0;
    // Draws the whole window now.
    virtual Status repaint(Form form) = 0;
    virtual Status hide(Form form) = 0;
    virtual Status unload(Form form) = 0;
    virtual bool isLoaded(Form form) const = 0;
    virtual bool anyLoaded() const = 0;

    // The text of the sign-up window's zone list: the chosen item, or empty.
    virtual Status areaText(std::wstring& text) = 0;
    // A modal message box; returns when the person has closed it.
    virtual Status messageBox(std::wstring_view text, std::wstring_view title, unsigned flags) = 0;
    virtual Status anotherInstanceRunning(bool& running) = 0;

    // Ends the program at once: no code of the caller runs after it.
    [[noreturn]] virtual void endProgram() = 0;
};

}  // namespace dravin
