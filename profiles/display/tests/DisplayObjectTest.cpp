// The editable forms: their controls, equality, independent copies, masked text forms and the lock
// of the settings an extension application fixes.

#include "qv/profiles/DisplayObject.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace qv::profiles;

// Exercises the editable display forms through their own tables: controlFields() gives a control's
// member pointer, name and identifier, so one loop can visit the controls of a form. The tests
// build forms with default values, change a field or two and then compare, copy, describe or lock
// them. Equality is the yardstick for copies, canSave and isEnable for locks. checkFieldAccess
// walks the names of a form, and the last test runs it for both the form and its detail.
TEST(DisplayObject, NewFormsHaveTheirControls) {
    QVDisplayObject form;
    EXPECT_EQ(QVDisplayObject::controlFields().size(), 52u);
    QSet<qint64> ids;
    for (const auto& f : QVDisplayObject::controlFields()) {
        EXPECT_EQ((form.*f.member)->identifier, rawValue(f.identifier));
        ids.insert((form.*f.member)->identifier);
    }
    // The set drops repeats, so 52 entries from 52 controls prove that no two share an identifier.
    EXPECT_EQ(ids.size(), 52);
    EXPECT_EQ(form.AppSettingsFolder->identifier, 63);
    EXPECT_TRUE(form.DocDetails.isEmpty());
    QVDisplayModeDetail detail;
    EXPECT_EQ(QVDisplayModeDetail::controlFields().size(), 38u);
    EXPECT_EQ(detail.DocModeValue->identifier, 126);
    EXPECT_EQ(detail.QCloudConfig->BusinessFolder->identifier, 72);
    QVDisplayObject other;
    EXPECT_TRUE(form.isEqual(&other));
    EXPECT_FALSE(form.isEqual(nullptr));
}

TEST(DisplayObject, CopiesAreEqualAndIndependent) {
    QVDisplayObject form;
    for (int i = 0; i < 2; ++i)
        form.DocDetails.append(QSharedPointer<QVDisplayModeDetail>::create());
    // This makes the two details differ, which the swap below needs: with equal details a changed
    // order could not be seen.
    form.DocDetails[1]->DocType->value = 3;
    auto app = QSharedPointer<QVDisplayAppObject>::create();
    app->ApplicationName = "Mail";
    form.ApplicationID->content = DisplayAppList{app};
    auto copy = form.copy();
    EXPECT_TRUE(form.isEqual(copy.get()));

    // Changes a control two levels down in the copy; the original must still read 0, so nested
    // settings objects may not be shared.
    copy->DocDetails[0]->WordSettings->WordKeepLines->value = 1;
    EXPECT_FALSE(form.isEqual(copy.get()));
    EXPECT_EQ(form.DocDetails[0]->WordSettings->WordKeepLines->value, 0);

    copy = form.copy();
    std::get<DisplayAppList>(copy->ApplicationID->content)[0]->ApplicationName = "Other";
    EXPECT_EQ(app->ApplicationName, "Mail"); // application objects are copied with the form
    EXPECT_FALSE(form.isEqual(copy.get()));

    copy = form.copy();
    copy->SaveFolder->isHidden = true;
    EXPECT_FALSE(form.isEqual(copy.get()));

    copy = form.copy();
    std::swap(copy->DocDetails[0], copy->DocDetails[1]);
    EXPECT_FALSE(form.isEqual(copy.get())); // the order of the details counts

    QVNetworkFolderInfoObject a, b;
    EXPECT_TRUE(a.isEqual(&b));
    b.UseDomain = true;
    EXPECT_FALSE(a.isEqual(&b));
    QVDetailTamarackScan tamarack;
    EXPECT_TRUE(tamarack.isEqual(tamarack.copy().get()));
}

TEST(DisplayObject, TextFormsMaskSecrets) {
    QVDisplayObject form;
    auto detail = QSharedPointer<QVDisplayModeDetail>::create();
    // Each of the five stored texts contains the word secret, so a single search covers them.
    detail->Password2->strValue = QString("pdf-secret");
    detail->PDFPassword->strValue = QString("pdf-secret");
    form.DocDetails.append(detail);
    form.SNetworkFolderInfo->Password = "share-secret";
    form.QCloudCommon->AccessToken = "token-secret";
    form.QCloudCommon->RefreshToken = "refresh-secret";
    const QString text = form.description();
    EXPECT_FALSE(text.contains("secret"));
    // Without this check an empty description would pass the one above.
    EXPECT_TRUE(text.contains("SettingName {"));
}

TEST(DisplayObject, UpdateCanSaveLocksExactlyTheListedSettings) {
    QVDisplayObject form;
    // Types 1 and 3 let the ConfigKeys entry "3" below hit the second detail and miss the first.
    for (int t : {1, 3}) {
        auto d = QSharedPointer<QVDisplayModeDetail>::create();
        d->DocType->value = t;
        form.DocDetails.append(d);
    }
    auto locked = [](const auto& object) {
        QStringList out;
        for (const auto& f : std::decay_t<decltype(object)>::controlFields())
            if (!(object.*f.member)->canSave) {
                EXPECT_FALSE((object.*f.member)->isEnable);
                out << f.name;
            }
        return out;
    };
    // Settings are listed by their own spelling, not by member name: "Save Folder" locks
    // SaveFolder, while the next call with "SaveFolder" locks nothing and also releases the
    // earlier locks.
    form.updateCanSave({{"CommonKeys", QStringList{"Save Folder", "DocType"}}});
    EXPECT_EQ(locked(form), (QStringList{"SaveFolder", "DocType"}));
    form.updateCanSave({{"CommonKeys", QStringList{"SaveFolder"}}});
    EXPECT_TRUE(locked(form).isEmpty());
    form.updateCanSave({});
    EXPECT_TRUE(locked(form).isEmpty());

    form.updateCanSave({{"ConfigKeys", QVariantMap{{"3", QStringList{"Color Mode"}}}}});
    EXPECT_TRUE(locked(*form.DocDetails[0]).isEmpty());
    EXPECT_EQ(locked(*form.DocDetails[1]), QStringList{"ColorMode"});
    // Names match by exact case: "Document Mode" finds nothing, "Document mode" finds
    // DocumentMode.
    form.DocDetails[0]->updateCanSave({"Document Mode"});
    EXPECT_TRUE(locked(*form.DocDetails[0]).isEmpty());
    form.DocDetails[0]->updateCanSave({"Document mode"});
    EXPECT_EQ(locked(*form.DocDetails[0]), QStringList{"DocumentMode"});
    // The DocumentMode lock from the previous call must be gone, since a new list replaces the old
    // one.
    form.DocDetails[0]->updateCanSave({"DocType", "Color Mode"});
    EXPECT_EQ(locked(*form.DocDetails[0]), (QStringList{"DocType", "ColorMode"}));
}

// Every name of field access resolves to its case and back, and fetches the field of that name.
template <class Form>
void checkFieldAccess(const Form& form, qsizetype count, const QStringList& withoutField) {
    const QStringList& names = Form::keyNames();
    ASSERT_EQ(names.size(), count);
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), count);
    qsizetype controls = 0;
    // The enum's numeric value must equal the position in keyNames(), so a case added to one has
    // to go to the same place in the other.
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(qPrintable(names[i]));
        const auto key = Form::keyName(names[i]);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(static_cast<qsizetype>(*key), i);
        EXPECT_EQ(Form::rawValue(*key), names[i]);
        const FormField field = form.value(names[i]);
        EXPECT_EQ(std::holds_alternative<std::monostate>(field), withoutField.contains(names[i]));
        if (const auto* c = std::get_if<ControlPtr>(&field)) {
            EXPECT_EQ(*c, form.control(names[i])); // the form's own control, not a copy
            ++controls;
        }
    }
    EXPECT_EQ(controls, qsizetype(Form::controlFields().size()));
    // Near misses must fail: the lookup accepts no empty text, other case, inner blank or trailing
    // blank.
    for (const char* other : {"", "appSettingsFolder", "Save Folder", "DocDetails "}) {
        EXPECT_FALSE(Form::keyName(QLatin1String(other)).has_value());
        EXPECT_TRUE(std::holds_alternative<std::monostate>(form.value(QLatin1String(other))));
    }
}

TEST(DisplayObject, FieldAccessByName) {
    QVDisplayObject form;
    form.DocDetails.append(QSharedPointer<QVDisplayModeDetail>::create());
    // 56 names against 52 controls: the other four must hold something that is neither a control
    // nor empty.
    checkFieldAccess(form, 56, {});
    EXPECT_EQ(QVDisplayObject::keyNames().first(), "AppSettingsFolder");
    EXPECT_EQ(QVDisplayObject::rawValue(QVDisplayObject::KeyName::UseAISettings), "UseAISettings");
    EXPECT_EQ(std::get<DisplayModeDetails>(form.value("DocDetails")).first(), form.DocDetails.first());
    EXPECT_EQ(std::get<QSharedPointer<QVNetworkFolderInfoObject>>(form.value("SNetworkFolderInfo")),
              form.SNetworkFolderInfo);
    EXPECT_EQ(std::get<QSharedPointer<QVCloudCommonObject>>(form.value("QCloudCommon")), form.QCloudCommon);

    QVDisplayModeDetail detail;
    // 45 names split into 38 controls, the three listed names without a field, and four that hold
    // other fields.
    checkFieldAccess(detail, 45, {"DoMarkerOCR", "MarkerMode", "Rename"});
    EXPECT_EQ(QVDisplayModeDetail::keyName("DocModeValue"), QVDisplayModeDetail::KeyName::DocModeValue);
    EXPECT_EQ(std::get<QSharedPointer<QVWordSettingsObject>>(detail.value("WordSettings")),
              detail.WordSettings);
    EXPECT_EQ(std::get<QSharedPointer<QVCloudConfigObject>>(detail.value("QCloudConfig")),
              detail.QCloudConfig);
}
