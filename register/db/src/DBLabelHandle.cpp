#include "DBLabelHandle.h"

#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/DictionaryForm.h"
#include "QVDBManager/FetchRequest.h"
#include "QVDBManager/Predicate.h"
#include "QVDBManager/StackSearches.h"
#include "QVLog/QVLog.h"

namespace qv::reg {

using namespace qv::db;

LabelNames DBLabelHandle::addLabelNames(const QStringList& names, TransactionContext& t) {
    QVLOG_INFO("addLabelNames Start");
    LabelNames out;
    qint64 count = 0;
    try {
        count = t.fetchCount(FetchRequest::forClass<QVLabelMO>(nullptr));
    } catch (const std::exception& e) {
        QVLOG_ERROR("addLabelNames catch exception. %s", e.what());
        return out;
    }
    try {
        for (const QString& name : names) {
            if (count >= kMaxLabelsInStore) {
                QVLOG_WARN("over the max count in DB!");
                break;
            }
            if (qsizetype(out.labels.size()) >= kMaxLabelsInContent) {
                QVLOG_WARN("over the max count in Content!");
                out.isOverCount = true;
                break;
            }
            const auto found = t.fetchObjects<QVLabelMO>(
                FetchRequest::forClass<QVLabelMO>(Predicate::equal(QStringLiteral("name"), name)));
            if (!found.empty()) {
                out.labels.push_back(found.front());
                continue;
            }
            auto label = t.create<QVLabelMO>([&](QVLabelMO& l) {
                l.setValue("name", name);
                l.setValue("sortIndex", count);
            });
            out.labels.push_back(label);
            ++count;
        }
    } catch (const std::exception& e) {
        QVLOG_ERROR("addLabelNames catch exception. %s", e.what());
        out.isOverCount = false;
    }
    QVLOG_INFO("addLabelNames End");
    return out;
}

namespace {

QString text(const ActionInfo& info, const char* field) {
    return info.value(field).toString();
}

// The did-save handler that keeps the saved changes in the record's field.
TransactionContext::DidSaveHandler keepIn(ActionInfo& info, const char* field) {
    return [&info, field](TransactionContext&, const SaveInfo& saved) {
        info.set(field, DictionaryForm::asDictionaryForUI(&saved));
    };
}

std::shared_ptr<QVLabelMO> labelOf(TransactionContext& t, const QString& objID) {
    const auto id = t.stack().managedObjectID(objID);
    auto label = id ? t.fetchExistingObject<QVLabelMO>(*id) : nullptr;
    if (!label || label->isDeleted())
        throw DBLabelError(QStringLiteral("DB label no found"), DBLabelError::kCoreData);
    return label;
}

bool nameIsTaken(TransactionContext& t, const QString& name) {
    return t.fetchCount(FetchRequest::forClass<QVLabelMO>(Predicate::equal(QStringLiteral("name"), name))) >
           0;
}

// Runs one request transaction; a failure is logged under the request's name and thrown as the
// request's error: 32 when the body found the name taken, 27 for anything else.
template <typename F>
void request(const char* name, F&& body, TransactionContext::DidSaveHandler didSave = {}) {
    DataStackManager* stack = DataStackManager::shared();
    if (!stack) return;
    bool nameTaken = false;
    try {
        stack->performAndWait([&](TransactionContext& t) { body(t, nameTaken); }, std::move(didSave));
    } catch (const std::exception& e) {
        QVLOG_ERROR("%s catch exception. %s", name, e.what());
        if (nameTaken) throw DBLabelError(QStringLiteral("DB Process Error!"), DBLabelError::kSameTagExist);
        throw DBLabelError(QStringLiteral("DB CoreData Error"), DBLabelError::kCoreData);
    }
}

void refuseTakenName(TransactionContext& t, const QString& name, bool& nameTaken) {
    if (!nameIsTaken(t, name)) return;
    nameTaken = true;
    QVLOG_ERROR("this name is exist!");
    throw DBLabelError(QStringLiteral("this name is exist!"), DBLabelError::kSameTagExist);
}

} // namespace

void DBLabelHandle::addLabel(ActionInfo& info) {
    QVLOG_INFO("addLabel Start");
    const QString name = text(info, "_inLabelName");
    request(
        "addLabel",
        [&](TransactionContext& t, bool& taken) {
            refuseTakenName(t, name, taken);
            t.create<QVLabelMO>([&](QVLabelMO& l) { l.setValue("name", name); });
        },
        keepIn(info, "_outLabel"));
    QVLOG_INFO("addLabel End");
}

void DBLabelHandle::removeLabel(ActionInfo& info) {
    QVLOG_INFO("removeLabel Start");
    const QString objID = text(info, "_inLabelID");
    request(
        "removeLabel", [&](TransactionContext& t, bool&) { t.deleteObject(labelOf(t, objID)); },
        keepIn(info, "_outLabel"));
    // The labels left close up in their order.
    request("removeLabel", [](TransactionContext& t, bool&) {
        FetchRequest r = FetchRequest::forClass<QVLabelMO>(Predicate::isNotNull(QStringLiteral("name")));
        r.sortDescriptors = {SortDescriptor{QStringLiteral("sortIndex"), true}};
        qint64 i = 0;
        for (const auto& label : t.fetchObjects<QVLabelMO>(r))
            label->setValue("sortIndex", i++);
    });
    QVLOG_INFO("removeLabel End");
}

void DBLabelHandle::renameLabel(ActionInfo& info) {
    QVLOG_INFO("renameLabel Start");
    const QString objID = text(info, "_inLabelID");
    const QString name = text(info, "_inLabelName");
    request(
        "renameLabel",
        [&](TransactionContext& t, bool& taken) {
            const auto label = labelOf(t, objID);
            refuseTakenName(t, name, taken);
            label->setValue("name", name);
        },
        keepIn(info, "_outLabel"));
    QVLOG_INFO("renameLabel End");
}

void DBLabelHandle::orderLabel(ActionInfo& info) {
    QVLOG_INFO("orderLabel Start");
    const QStringList ids = info.value("_inLabelIDs").toStringList();
    request("orderLabel", [&](TransactionContext& t, bool&) {
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const auto label = labelOf(t, ids[i]);
            if (label->value("sortIndex").toLongLong() != i) label->setValue("sortIndex", qint64(i));
        }
    });
    QVLOG_INFO("orderLabel End");
}

void DBLabelHandle::initLabel(ActionInfo& info) {
    QVLOG_INFO("initLabel Start");
    if (DataStackManager* stack = DataStackManager::shared()) {
        const QVariantMap answer = StackSearches::searchAllLabels(*stack);
        const auto found = answer.constFind(QStringLiteral("FetchedResultsKey"));
        if (found != answer.constEnd())
            info.set("_outLabels", found->typeId() == QMetaType::QVariantList ? *found : QVariant());
    }
    QVLOG_INFO("initLabel End");
}

} // namespace qv::reg
