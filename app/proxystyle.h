#ifndef PROXYSTYLE_H
#define PROXYSTYLE_H

#include <QProxyStyle>

// The application style: the base style unchanged, except for the program's own message-box icons.
class ProxyStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of baseStyle.
    explicit ProxyStyle(QStyle* baseStyle);

    [[nodiscard]] QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                                     const QWidget* widget = nullptr) const override;
};

#endif // PROXYSTYLE_H
