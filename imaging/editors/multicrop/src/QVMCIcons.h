#pragma once

// The editor's button and toolbar pictures, drawn as small vector images in the colour of the
// appearance (dark text on the light appearance, white on the dark one).

#include <QColor>
#include <QIcon>
#include <QString>

namespace qv::multicrop {

// The picture `name` ("startPage", "frontPage", "nextPage", "finalPage", "left90", "right90",
// "halfLeft", "halfRight", "zoomOut", "zoomIn", "selectTool", "handTool", "upCrop", "downCrop",
// "delete", "undo", "display"); `mirrored` turns it left for right (the page arrows of the
// right-to-left layout). An unknown name gives a null icon.
QIcon mcIcon(const QString& name, const QColor& colour, bool mirrored = false);

} // namespace qv::multicrop
