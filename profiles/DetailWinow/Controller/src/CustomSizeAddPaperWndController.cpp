/*
 * Runs sheet 3, where a custom paper width and height are typed in inches or millimetres.
 * windowRefresh gets the permitted ranges and the current size from the rules engine and fills the
 * fields. Typing updates only preWidth and preHeight, the numbers a unit change converts;
 * takeFields writes the field texts into the object before a unit change and before OK. The rules
 * engine judges the values at both points, and a nonzero result shows a message and leaves the
 * window open in its unit.
 */
#include "qv/profiles/detail/CustomSizeAddPaperWndController.h"

#include "qv/profiles/Example.h"
#include "qv/profiles/FormatterValidator.h"
#include "qv/profiles/LocalizedString.h"
#include "qv/profiles/ManagementCodes.h"
#include "qv/profiles/TextFormatters.h"
#include "qv/profiles/settingform/FormAlerts.h"

#include "dazu/common/UI/QVButtons.h"
#include "qv/appkit/Appearance.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace qv::profiles {

namespace {
QString text(const char* key) {
    return localizedString(QString::fromLatin1(key));
}
// Shows a value without running it through the field's typing check, which judges edits only.
void setFieldText(QLineEdit* field, const QString& value) {
    // The field doesn't own its validator, so detaching it here doesn't delete it and the same one
    // can be put back.
    const QValidator* validator = field->validator();
    field->setValidator(nullptr);
    field->setText(value);
    field->setValidator(validator);
}
// Toward zero, to hundredths (a hair of slack so that 8.26 stays 8.26).
double truncatedToHundredths(double v) {
    // 8.2677 becomes 826.77, then 826, then 8.26. The slack takes the sign of the value, so
    // -8.2677 gives -8.26 in the same way.
    return std::trunc(v * 100 + (v < 0 ? -1e-7 : 1e-7)) / 100;
}
} // namespace

// The 3 is the sheet number that updateOnMain compares with the slice's sheetWndID.
CustomSizeAddPaperWndController::CustomSizeAddPaperWndController(QObject* parent)
    : QVDetailSheetWndController(QStringLiteral("CustomSizeAddPaperWndController"), 3, parent) {}

void CustomSizeAddPaperWndController::buildWindow(QWidget* w) {
    using qv::dazu::QVButtonStyle;
    w->setWindowTitle(text("IDS_TITLE_ADD_CUSTOM_WND"));
    bodyBoxView = new QFrame(w);
    bodyBoxView->setObjectName(QStringLiteral("bodyBoxView"));
    footBoxView = new QFrame(w);
    footBoxView->setObjectName(QStringLiteral("footBoxView"));
    // A plain frame paints its palette's Window colour only with this set; without it the colours
    // from doThemeChange would not show.
    for (auto* f : {bodyBoxView, footBoxView})
        f->setAutoFillBackground(true);
    labelWidth = new QLabel(text("IDS_TITLE_CUSTOMPAGESIZEWIDTH"), bodyBoxView);
    labelHeight = new QLabel(text("IDS_TITLE_CUSTOMPAGESIZEHEIGHT"), bodyBoxView);
    txtWidth = new QLineEdit(bodyBoxView);
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    txtHeight = new QLineEdit(bodyBoxView);
    txtHeight->setObjectName(QStringLiteral("txtHeight"));
    for (auto* f : {txtWidth, txtHeight})
        f->setFixedWidth(80);
    txtValildWidth = new QLabel(bodyBoxView);
    txtValildWidth->setObjectName(QStringLiteral("txtValildWidth"));
    txtValidHeight = new QLabel(bodyBoxView);
    txtValidHeight->setObjectName(QStringLiteral("txtValidHeight"));
    radioInch = new QRadioButton(text("IDS_PAGESIZEUNIT_INCH"), bodyBoxView);
    radioInch->setObjectName(QStringLiteral("radioInch"));
    radioMm = new QRadioButton(text("IDS_PAGESIZEUNIT_MM"), bodyBoxView);
    radioMm->setObjectName(QStringLiteral("radioMm"));
    matrixRdichOrMm = new QButtonGroup(this);
    // The button ids are the unit values themselves, 0 inch and 1 millimetre, and reach
    // matrixRadioAction as its tag.
    matrixRdichOrMm->addButton(radioInch, 0);
    matrixRdichOrMm->addButton(radioMm, 1);
    makeOkCancelButtons(footBoxView, btnOK, btnCancel);

    auto* grid = new QGridLayout(bodyBoxView);
    grid->addWidget(labelWidth, 0, 0);
    grid->addWidget(txtWidth, 0, 1);
    grid->addWidget(txtValildWidth, 1, 1, 1, 2);
    grid->addWidget(labelHeight, 2, 0);
    grid->addWidget(txtHeight, 2, 1);
    grid->addWidget(txtValidHeight, 3, 1, 1, 2);
    auto* units = new QHBoxLayout;
    units->addWidget(radioInch);
    units->addWidget(radioMm);
    units->addStretch();
    grid->addLayout(units, 4, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    auto* foot = new QHBoxLayout(footBoxView);
    foot->addStretch();
    foot->addWidget(btnCancel);
    foot->addWidget(btnOK);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bodyBoxView, 1);
    column->addWidget(footBoxView);
    w->setFixedSize(460, 220);
    if (isArabicY()) w->setLayoutDirection(Qt::RightToLeft);
    // Needs both frames to exist. The direct call gives the window its first colours; the
    // registration below it is for later theme changes.
    doThemeChange();
    qv::appkit::addObserverForThemeChange(this);
    qv::appkit::setEscKeyEquivalent(btnCancel);

    // `idClicked` comes from user clicks only, so selectUnit can put a button back without
    // starting another conversion.
    connect(matrixRdichOrMm, &QButtonGroup::idClicked, this, [this](int id) { matrixRadioAction(id); });
    // `textEdited` is not emitted by setText, so texts set by the program leave preWidth and
    // preHeight alone.
    connect(txtWidth, &QLineEdit::textEdited, this, [this] { controlTextDidChange(txtWidth); });
    connect(txtHeight, &QLineEdit::textEdited, this, [this] { controlTextDidChange(txtHeight); });
    connect(btnOK, &QAbstractButton::clicked, this, [this] { okAction(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { cancelAction(); });
}

void CustomSizeAddPaperWndController::doThemeChange() {
    if (!bodyBoxView) return;
    const bool dark = qv::appkit::isDarkModeOC();
    const auto fill = [](QFrame* f, const QColor& c) {
        QPalette p = f->palette();
        p.setColor(QPalette::Window, c);
        f->setPalette(p);
    };
    fill(bodyBoxView, dark ? QColor(30, 32, 34) : QColor(Qt::white));
    fill(footBoxView, dark ? qv::dazu::grey(68) : qv::dazu::grey(241));
}

void CustomSizeAddPaperWndController::prepareShowWindow(const QVariant&) {
    if (!window()) return;
    QTimer::singleShot(0, this, [this] {
        if (btnOK) btnOK->setFocus();
    });
}

// Ignores values of another type, states for other sheets and states without an object; anything
// else redraws the fields from the slice and replaces what was typed.
void CustomSizeAddPaperWndController::updateOnMain(const QVariant&, const QVariant& newValue) {
    if (newValue.userType() != qMetaTypeId<DetailProfileState>()) return;
    const auto s = newValue.value<DetailProfileState>();
    if (s.sheetWndID != sheetNumber() || !s.displayObject) return;
    qvDisplayObject = s.displayObject;
    nDeviceType = s.deviceType;
    windowRefresh();
}

// The formatter depends on the unit, so this has to run again whenever nRadioIndex changes. The
// previous pair is deleted first, so that validators don't pile up with each refresh.
void CustomSizeAddPaperWndController::installFormatters(qint64 unit) {
    delete widthFormatter_;
    delete heightFormatter_;
    const auto formatter = unit == 0 ? std::make_shared<const QVTextFormatter>(5, 2, 2, true)
                                     : std::make_shared<const QVTextFormatter>(5, 3, 1, true);
    widthFormatter_ = new FormatterValidator(txtWidth, formatter);
    heightFormatter_ = new FormatterValidator(txtHeight, formatter);
}

void CustomSizeAddPaperWndController::selectUnit(qint64 unit) {
    (unit == 0 ? radioInch : radioMm)->setChecked(true);
}

// Keeps the numbers apart from the field texts, so that a unit change can convert them without the
// rounding of the display.
void CustomSizeAddPaperWndController::readFields() {
    preWidth = parseTypedNumber(txtWidth->text());
    preHeight = parseTypedNumber(txtHeight->text());
}

void CustomSizeAddPaperWndController::windowRefresh() {
    if (!txtWidth) return;
    // Null when no custom size is stored; the engine then gets nullopt in place of a size.
    const auto* stored = std::get_if<QVPageSize>(&qvDisplayObject->CustomPagesize->content);
    // Has to come first: it fills the range texts and the current size that the lines below read.
    rulesEngine->customPagesizeInfoCheckAndSet(
        nDeviceType, customPagesizeInfo, stored ? std::optional<QVPageSize>(*stored) : std::nullopt, true);
    txtValildWidth->setText(customPagesizeInfo.WidthScope);
    txtValidHeight->setText(customPagesizeInfo.HeightScope);
    customPageSize = customPagesizeInfo.curCustomPagesize;
    nRadioIndex = customPageSize->Unit;
    installFormatters(nRadioIndex);
    setFieldText(txtWidth, QVPageSizeTypes::setTextFormatValue(nRadioIndex, customPageSize->Width));
    setFieldText(txtHeight, QVPageSizeTypes::setTextFormatValue(nRadioIndex, customPageSize->Height));
    selectUnit(nRadioIndex);
    // Needed because setFieldText raises no `textEdited`; without it a unit change right after
    // opening would convert old numbers.
    readFields();
}

void CustomSizeAddPaperWndController::controlTextDidChange(QLineEdit* field) {
    if (field != txtWidth && field != txtHeight) return;
    readFields();
}

// Stores the numbers under nRadioIndex, so it has to run while that still names the unit they were
// typed in. Without a size the content becomes monostate, which windowRefresh reads back as no
// stored size.
void CustomSizeAddPaperWndController::takeFields() {
    if (customPageSize) {
        customPageSize->Unit = nRadioIndex;
        customPageSize->Width = parseTypedNumber(txtWidth->text());
        customPageSize->Height = parseTypedNumber(txtHeight->text());
    }
    if (customPageSize)
        qvDisplayObject->CustomPagesize->content = *customPageSize;
    else
        qvDisplayObject->CustomPagesize->content = std::monostate{};
}

void CustomSizeAddPaperWndController::matrixRadioAction(int tag) {
    if (QWidget* w = window()) w->setFocus();
    // Clicking the button already selected also raises `idClicked`; converting then would scale
    // the numbers a second time.
    if (tag == nRadioIndex) return;
    takeFields();
    // The check works on a copy, so the ranges and the size held from the last refresh stay as
    // they are.
    CustomPagesizeInfo checked = customPagesizeInfo;
    if (rulesEngine->customPagesizeInfoCheckAndSet(nDeviceType, checked, customPageSize, true) != 0) {
        showMessage();
        // The click has already checked the new button, so the old unit is selected again to match
        // nRadioIndex and the unchanged fields.
        selectUnit(nRadioIndex);
        return;
    }
    nRadioIndex = tag;
    installFormatters(tag);
    if (tag != 0) {
        // Converts the kept numbers, not the texts. At 25.4 mm to the inch, 210 mm shows as 8.26
        // while preWidth keeps 8.2677, so switching back without typing gives 210 again and not
        // 209.8.
        preWidth *= transforValue;
        preHeight *= transforValue;
        setFieldText(txtWidth, QVPageSizeTypes::setTextFormatValue(1, preWidth));
        setFieldText(txtHeight, QVPageSizeTypes::setTextFormatValue(1, preHeight));
    } else {
        preWidth /= transforValue;
        preHeight /= transforValue;
        // Cut off, not rounded up, so that the inch value shown doesn't exceed the size in
        // millimetres it came from.
        setFieldText(txtWidth, QVPageSizeTypes::setTextFormatValue(0, truncatedToHundredths(preWidth)));
        setFieldText(txtHeight, QVPageSizeTypes::setTextFormatValue(0, truncatedToHundredths(preHeight)));
    }
}

void CustomSizeAddPaperWndController::okAction() {
    // Typing reaches only preWidth and preHeight, so the object has to take the field texts before
    // the engine judges it.
    takeFields();
    if (rulesEngine->updateForCustomPagesizeChange(nDeviceType, *qvDisplayObject) != 0) {
        showMessage();
        return;
    }
    closeSheet(qvDisplayObject, true, "okAction");
}

// Neither reads the fields nor asks the engine, so a size out of range can't keep the window from
// closing.
void CustomSizeAddPaperWndController::cancelAction() {
    closeSheet(qvDisplayObject, false, "cancelAction");
}

void CustomSizeAddPaperWndController::showMessage() {
    QPointer<CustomSizeAddPaperWndController> self(this);
    // The two range texts shown under the fields are handed to the message.
    settingform::showUIErrorAlert(window(), qint64(QVUIErrorCode::typeCustomSize),
                                  {txtValildWidth->text(), txtValidHeight->text()}, [self](int) {
                                      // The answer may come after the controller is gone, hence
                                      // the guarded pointer. nRadioIndex is read at that moment
                                      // and still holds the old unit after a refused change.
                                      if (self) self->selectUnit(self->nRadioIndex);
                                  });
}

} // namespace qv::profiles
