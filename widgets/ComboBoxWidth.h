#pragma once

class QComboBox;

// A combo box makes itself as wide as its longest entry. An entry of a stored name, even shortened
// to the length a list shows, would make a dialog wider than a screen, with OK past its edge.
class ComboBoxWidth
{
public:
    // More characters than a type, gateway or group name needs, and fewer than make a dialog wider
    // than a screen.
    static constexpr int longestShown = 64;

    // Call once the box is filled: a box holding a longer entry is made as wide as longestShown
    // characters and shows the beginning of the longer entries; its opened list shows them as
    // they are. Other boxes keep their width.
    static void keepWithinDialog(QComboBox *box);

    ComboBoxWidth() = delete;
};
