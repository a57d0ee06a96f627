// The home application's rename of a content: its title and the names of its files change
// together, through the file journal.

#include "ActionImplementFile.h"

#include "DBCancelController.h"
#include "ScanContentOperate.h"

#include "QVDBManager/DictionaryForm.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

// Plans the new file names first and writes title and names in the run, so a refused title or a
// failed plan ends the action before the store is touched.
void ActionImplementFile::renameFromDazu() {
    QVLOG_INFO("1.Dazuからアクション情報取得");
    const ActionInfoPtr record = _parameter.value<ActionInfoPtr>();
    FileJournal* journal = engineJournal();
    const QVariant id = record ? record->value("_inFileID") : QVariant();
    const QVariant name = record ? record->value("_inName") : QVariant();
    if (!record || !journal || id.typeId() != QMetaType::QString || name.typeId() != QMetaType::QString) {
        // A missing record or journal gives the store's error; with both present, the id or the
        // name was no string.
        reportError(record && journal ? ActErr_InfoError : ActErr_DBCoreDataError);
        return;
    }
    const QString title = name.toString();
    // size() counts UTF-16 units: 64 passes, 65 is refused, and a character stored as a surrogate
    // pair counts as two.
    if (title.size() > 64) {
        QVLOG_ERROR("タイトルは64文字超えた");
        reportError(ActErr_TitleOverLength);
        return;
    }
    QVLOG_INFO("2.実際ファイルの名前を変更する");
    FileTransaction files(*journal, QStringLiteral("content rename"));
    // The plan also carries the new file name for each object id, which the run below writes into
    // the records.
    const RenameContentResult plan = ContentOperate::renameContent(id.toString(), title, files);
    if (plan.ErrorCode != ActErr_OK) {
        QVLOG_ERROR("タイトル変更のファイル操作は失敗した");
        reportError(plan.ErrorCode);
        return;
    }
    QVLOG_INFO("3.DBにコンテンツ情報編集");
    const ActionErr code = files.run([&](db::TransactionContext& t) {
        DBContentCopyMove::renameContent(t, id.toString(), title, plan.currentObjIDNewFileNames);
        // The callback holds a plain pointer, so it relies on firing while this method still holds
        // record.
        ActionInfo* target = record.get();
        t.subscribe([target](db::TransactionContext&, const db::SaveInfo& saved) {
            target->set("_outFile", db::DictionaryForm::asDictionaryForUI(&saved));
        });
    });
    if (code != ActErr_OK) {
        // The journal has given every file its old name back.
        QVLOG_ERROR("メタデータ編集操作は失敗した");
        reportError(code);
        return;
    }
    if (delegate) delegate->actionProgress(-1, -1);
    finish();
}

} // namespace qv::reg
