#pragma once
// The named controls the detail panes build their rows from: each takes its object name, by which
// the panes' rules and tests find it, and its text from the string table.

#include "qv/profiles/LocalizedString.h"

#include "dazu/common/UI/QVButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace qv::profiles::detail_controls {

inline QLabel* makeLabel(QWidget* parent, const char* name, const char* key = nullptr) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    if (key) l->setText(localizedString(QString::fromLatin1(key)));
    return l;
}

inline QCheckBox* makeCheck(QWidget* parent, const char* name, const char* key) {
    auto* c = new QCheckBox(localizedString(QString::fromLatin1(key)), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

inline QComboBox* makePop(QWidget* parent, const char* name) {
    auto* p = new QComboBox(parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

inline qv::dazu::QVColorButton* makeButton(QWidget* parent, const char* name, const char* key) {
    auto* b = new qv::dazu::QVColorButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(localizedString(QString::fromLatin1(key)));
    b->style = qv::dazu::QVButtonStyle::customButton;
    b->doThemeChange();
    return b;
}

} // namespace qv::profiles::detail_controls
