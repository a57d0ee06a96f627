#pragma once

// Copies a control model onto the widget that shows it (items, selection, state, hidden and enabled
// flags, tag, interface identifier, tooltip), checks the file-name fields' texts and writes a changed
// scan-setting control back into a document type's form. A widget's tag is its "tag" property and
// its interface identifier its object name.

#include "qv/profiles/DisplayObject.h"

#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QWidget;

namespace qv::profiles {

inline constexpr double MinDistance = 8;
inline constexpr double RadioDistance = 15;
inline constexpr double ControlDistance = 25;

const QStringList& FileName_LimitCharacter();
const QStringList& FileNameTitle_AllowCharacter();
inline constexpr const char FileNameTitle_ShowMark[] = "% _ - & { }";

qint64 widgetTag(const QWidget* widget); // -1 without one

struct QVControlSetting {
    // Scan-setting control ids and the names of the members that hold them.
    static const std::map<qint64, QString>& dictionaryObject();

    static void setPopButton(QComboBox* popButton, const ControlModel& model, bool bCreateByUser,
                             bool bTamarack);
    static void setNewPopButton(QComboBox* popButton, const ControlModel& model, qint64 value,
                                bool bCreateByUser, bool bTamarack);
    static void setFeedPopButton(QComboBox* popButton, const ControlModel& model, bool bCreateByUser,
                                 bool bTamarack);
    static void setFeedPopButtonTamarack(QComboBox* popButton, const ControlModel& model, qint64 value,
                                         bool bCreateByUser);
    static void setPopButtonScan(QComboBox* popButton, const ControlModel& model, bool bState,
                                 bool bTamarack);
    static void setNewPopButtonScan(QComboBox* popButton, const ControlModel& model, qint64 value,
                                    bool bState, bool bTamarack);
    static void setLanguagePopButton(QComboBox* popButton, const ControlModel& model, bool isLanguage,
                                     qint64 nDocType);
    static void setLanguagePopButtonForCloud(QComboBox* popButton, const ControlModel& model);
    static void setLanguagePopButtonForNP(QComboBox* popButton, const ControlModel& model);
    static void setLanguagePopButtonForNewFileFormat(QComboBox* popButton, const ControlModel& model);

    static void setCheckButton(QCheckBox* checkButton, const ControlModel& model, bool isShowState);
    static void setCheckButtonForCloud(QCheckBox* checkButton, const ControlModel& model);
    static void setCheckButtonTamarackScan(QCheckBox* checkButton, const ControlModel& model, bool bState);
    // A single-choice button (a radio button or a check button of a group) from its model: on when
    // the value is its tag.
    static void setRadioButton(QAbstractButton* radioButton, const ControlModel& model, bool hide);
    static void updateControlState(QObject* sender, const ControlModel& model, bool bCreateByUser);

    // 0 when the text passes, else a QVUIErrorCode: 18 invalid character, 19 empty, 73 invalid for the
    // network-folder scanners.
    static qint64 isCharValid(const ControlModel& txtModeDetail);
    static qint64 isCharValidForNP(const ControlModel& txtModeDetail, const QString& fileName);
    static QString getFileNameTitle(const QVDisplayObject& displayObject);
    static QVControlID getCurrentControlID(qint64 controlTag, qint64 currenttag, QVDisplayModeDetail& detail);
};

} // namespace qv::profiles
