#pragma once

#include <QProxyStyle>

namespace vaha::ui {

// The platform's own style, with the arrows of the first window painted by the style rather
// than read from image files: finding such a file's format asks every image plugin, which loads
// them all (and the libraries they need) while the first window is being made.
class ProgramStyle final : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle() = default;

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace vaha::ui
