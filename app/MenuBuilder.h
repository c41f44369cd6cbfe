#pragma once

#include <QString>

#include <functional>
#include <stdexcept>
#include <variant>
#include <vector>

class QAction;
class QObject;
class QWidget;

// One entry of a menu description: a caption ("-" a separator, "<" opens the current
// item's submenu, ">" ends it), an action, an image index, a click handler, or another
// object (skipped).
struct TMenuEntry {
    using TClick = std::function<void()>;
    std::variant<std::monostate, QString, QAction*, int, TClick, QObject*> Value;

    TMenuEntry(const char* caption) : Value(QString::fromUtf8(caption)) {}
    TMenuEntry(const QString& caption) : Value(caption) {}
    TMenuEntry(QAction* action) : Value(action) {}
    TMenuEntry(int imageIndex) : Value(imageIndex) {}
    TMenuEntry(TClick click) : Value(std::move(click)) {}
    TMenuEntry(QObject* object) : Value(object) {}
};

using TMenuDescription = std::vector<TMenuEntry>;

class EMenuError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

inline constexpr const char* MenuErrorMessage =
    "Menu item/ToolButton must be created before making any changes.";

// The property that holds an item's image index.
inline constexpr const char* ImageIndexProperty = "ImageIndex";

// Appends the described items to parent (a menu bar or a menu). Items are owned by the
// parent; actions are added as they are, so they keep caption, hint, shortcut and state.
// Throws EMenuError when a submenu, image index or click handler has no item to go to.
void BuildMenu(QWidget* parent, const TMenuDescription& description);

// The child item of a menu whose caption matches, ignoring letter case and "&".
QAction* FindMenuItem(QWidget* parent, const QString& caption);

// Names every submenu under parent (a menu bar or a menu) after its item's caption without
// mnemonic marks, so that a screen reader says which menu opened.
void NameSubmenus(QWidget* parent);
