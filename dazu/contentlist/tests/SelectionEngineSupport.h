/*
 * Lets tests drive the selection engine without a real view. The harness's mouse and key helpers
 * build input events and pass them to the engine, which calls back through hooks that replace the
 * selection, queue delayed steps or count requests. The selection records read the same data and
 * selection back through their own callbacks. Queued steps run only when a test calls advance(),
 * and a test that changes the data has to call relayout() before it uses positions again. Tests
 * name items by their flat index across all sections, which the harness converts to index paths
 * and back.
 */
#pragma once
// The selection rules over a small layout with a scripted view: the selection as a list, the selection
// delegate publishing what the view's own click handling changes, a clock the test moves, and a
// record of what the rules asked for (opening, renaming, preview, menu, scrolling, notices).

#include "dazu/contentlist/QVHCollectionSelectionEngine.h"
#include "dazu/contentlist/QVHGroupedDataSource.h"
#include "dazu/contentlist/SectionedLayout.h"

#include "QVDBManager/ItemKeys.h"
#include "QVDispatch/NotificationCenter.h"
#include "qv/testing/WidgetApp.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qv::dazu::selectiontest {

namespace K = db::ItemKey::Text;

// The number becomes the ID, so item(3) has ID c3 and the title "Item 3" unless one is given.
// idsOf() relies on this form.
inline QVariantMap item(int n, const QString& title = {}) {
    return {{QLatin1String(K::objectIdKey), QStringLiteral("c%1").arg(n)},
            {QLatin1String(K::titleKey), title.isEmpty() ? QStringLiteral("Item %1").arg(n) : title}};
}

// Sections of the given sizes, items numbered in flat order.
inline QVHGroupedList sections(std::initializer_list<int> sizes) {
    QVHGroupedList data;
    // Runs on across the sections, so an item's number equals its flat index. For example,
    // sections({2, 3}) holds c0 and c1, then c2, c3 and c4.
    int n = 0;
    for (int size : sizes) {
        QVariantList s;
        for (int i = 0; i < size; ++i)
            s << item(n++);
        data << s;
    }
    return data;
}

// The hooks capture this, so a harness must stay where it was constructed. The data, selection,
// layout and visible area are declared before the records, geometry and engine that use them, so
// they are built first and destroyed last.
struct Harness {
    enum class Kind { summary = 1, thumbnail = 2 };

    QVariantMap stored;
    // Writes are merged into the stored map, but the read callback returns an invalid value for
    // every key. Each harness thus starts without saved settings, whatever was written before.
    QVHSelectionDefaults defaults{[this](const QVariantMap& v) {
                                      for (auto it = v.begin(); it != v.end(); ++it)
                                          stored.insert(it.key(), it.value());
                                  },
                                  [](const QString&) { return QVariant(); }};
    QVHGroupedList data;
    QList<QVHIndexPath> selected;
    SectionedLayout layout;
    QRectF visible;
    QVHSelectionRecords records{&defaults};
    QVHSectionedLayoutGeometry geometry{layout, [this] { return visible; }};
    QVHCollectionSelectionEngine engine{records, geometry};

    qint64 now = 0;
    // Keyed by the due time on the test clock. Steps due at the same time keep the order in which
    // they were queued.
    std::multimap<qint64, std::function<void()>> timers;
    int notices = 0, delegateChanges = 0, opens = 0, previews = 0, standardKeys = 0;
    std::vector<QVHIndexPath> renames;
    std::vector<QPointF> menus;
    std::vector<std::pair<int, QVHIndexPath>> scrolls;
    bool inTrash = false;
    ObserverToken token;

    explicit Harness(Kind kind, QVHGroupedList contents) : data(std::move(contents)) {
        qv::testing::testApp("qvdazucontentlist_selection_engine_tests");
        layout = kind == Kind::summary ? SectionedLayout::summary(true)
                                       : SectionedLayout::thumbnail(100, true, false);
        relayout();
        records.subCollectionViewFlag = int(kind);
        records.getCollectionViewDataSource = [this] { return data; };
        records.selectionIndexPaths = [this] { return selected; };
        engine.setSelection = [this](const QList<QVHIndexPath>& paths, bool throughDelegate) {
            // Must be worked out before the selection is overwritten. Both sides are sorted, so
            // the same items in another order do not count as a change.
            const bool changed = sorted(paths) != sorted(selected);
            selected = paths;
            // The selection delegate publishes what the view's own handling changed.
            if (throughDelegate && changed) {
                ++delegateChanges;
                // Comes after the assignment because the records fetch the selection through
                // selectionIndexPaths and would otherwise see the old one.
                records.seletedFilesUpdate();
            }
        };
        // No real timer is started; the step waits in the map until advance() reaches its time.
        engine.scheduleAfter = [this](int ms, std::function<void()> step) {
            timers.emplace(now + ms, std::move(step));
        };
        engine.scrollToItem = [this](int mode, const QVHIndexPath& p) { scrolls.emplace_back(mode, p); };
        engine.standardKeyHandling = [this](const QVHKeyInput&) { ++standardKeys; };
        engine.isInTrash = [this] { return inTrash; };
        engine.openFiles = [this] { ++opens; };
        engine.startRenaming = [this](const QVHIndexPath& p) { renames.push_back(p); };
        // A stand-in of the preview's key test: the space bar without Ctrl or Meta.
        engine.isEventToTogglePreviewPanel = [](const QVHKeyInput& e) {
            return e.charactersIgnoringModifiers == " " &&
                   !(e.modifiers & (Qt::ControlModifier | Qt::MetaModifier));
        };
        engine.openTogglePreview = [this] { ++previews; };
        engine.showContextMenu = [this](const QVHMouseInput& e) { menus.push_back(e.location); };
        token = NotificationCenter::defaultCenter().addObserver(
            QLatin1String(SelectionNotification::updateContentSelState), nullptr,
            [this](const Notification&) { ++notices; });
    }
    // The observer captures this, so it must not outlive the harness.
    ~Harness() { NotificationCenter::defaultCenter().removeObserver(token); }

    void relayout() {
        std::vector<qint64> counts;
        for (const QVariantList& s : data)
            counts.push_back(s.size());
        layout.prepare(500, counts);
        // The whole content is visible, so no item is cut off by scrolling. The height is at least
        // 1, which keeps the rectangle from being empty when there are no items.
        visible = QRectF(0, 0, 500, std::max<qreal>(1, layout.contentHeight()));
    }
    static QList<QVHIndexPath> sorted(QList<QVHIndexPath> paths) {
        std::sort(paths.begin(), paths.end(), [](const QVHIndexPath& a, const QVHIndexPath& b) {
            return std::pair(a.section, a.item) < std::pair(b.section, b.item);
        });
        return paths;
    }
    // Runs the steps due by `ms` from now, in time order.
    void advance(qint64 ms) {
        const qint64 until = now + ms;
        // The first entry is looked up anew on each turn because a step may queue another. With a
        // step at 100 that queues one 50 later, advance(200) from 0 runs them at 100 and 150 and
        // leaves the clock at 200.
        while (!timers.empty() && timers.begin()->first <= until) {
            auto it = timers.begin();
            now = it->first;
            // Taken out of the map before it runs, so the step is free to change the queue.
            auto step = std::move(it->second);
            timers.erase(it);
            step();
        }
        now = until;
    }

    // Subtracts section sizes until the index fits. With sizes 2 and 3, at(3) leaves 1 in section
    // 1, so item 1 of section 1. An index past the end gives a default path.
    QVHIndexPath at(qint64 flat) const {
        qint64 f = flat;
        for (qint64 s = 0; s < data.size(); ++s) {
            if (f < data[s].size()) return {f, s};
            f -= data[s].size();
        }
        return {};
    }
    // The reverse of at(), sorted so that tests need not care about the order of selection. Each
    // selected path must belong to the current data.
    std::vector<qint64> flats() const {
        std::vector<qint64> out;
        for (const QVHIndexPath& p : selected) {
            qint64 f = p.item;
            for (qint64 s = 0; s < p.section; ++s)
                f += data[s].size();
            out.push_back(f);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Sets the selection directly and not through engine.setSelection, so nothing is published and
    // delegateChanges stays as it was.
    void selectFlats(std::initializer_list<qint64> fs) {
        selected.clear();
        for (qint64 f : fs)
            selected << at(f);
    }
    QStringList savedSelection() {
        // Pushes out writes still held back, so that the map read next is up to date.
        defaults.flush();
        return stored.value(QLatin1String(GroupingDefaultsKey::SelectedContens)).toStringList();
    }
    QStringList idsOf(const std::vector<qint64>& fs) const {
        QStringList ids;
        for (qint64 f : fs)
            ids << QStringLiteral("c%1").arg(f);
        return ids;
    }

    // ---- events ----
    QPointF centre(qint64 flat) const { return layout.itemFrame(at(flat))->center(); }
    QVHMouseInput mouse(QPointF p, Qt::KeyboardModifiers mods = {}, int clicks = 1,
                        Qt::MouseButton button = Qt::LeftButton) const {
        QVHMouseInput e;
        e.location = p;
        // The offset keeps the two positions apart, so code that uses the wrong one gives a
        // visibly different result.
        e.windowLocation = p + QPointF(7, 30);
        e.clickCount = clicks;
        e.button = button;
        e.modifiers = mods;
        return e;
    }
    void click(qint64 flat, Qt::KeyboardModifiers mods = {}) { clickAt(centre(flat), mods); }
    void clickAt(QPointF p, Qt::KeyboardModifiers mods = {}, int clicks = 1,
                 Qt::MouseButton button = Qt::LeftButton) {
        engine.mouseDown(mouse(p, mods, clicks, button));
        engine.mouseUp(mouse(p, mods, clicks, button));
    }
    // Sends two full press and release pairs with click counts 1 and 2. The clock does not move
    // between them, so a step queued by the first click is still waiting when the second arrives.
    void doubleClick(QPointF p) {
        clickAt(p);
        clickAt(p, {}, 2);
    }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers mods = {}) {
        engine.mouseDown(mouse(from, mods));
        // The stop halfway gives the engine two drag events, so it also has to handle a drag whose
        // position changes.
        engine.mouseDragged(mouse((from + to) / 2, mods));
        engine.mouseDragged(mouse(to, mods));
        engine.mouseUp(mouse(to, mods));
    }

    static QVHKeyInput keyOf(int key, Qt::KeyboardModifiers mods = {}, const QString& text = {},
                             bool repeat = false) {
        QVHKeyInput e;
        e.key = key;
        e.modifiers = mods;
        // Without a text the characters come from the key code. With one, the text is used and its
        // lower-case form serves as the characters without modifiers.
        const QString function = QVHKeyInput::functionKeyCharacters(key);
        e.characters = text.isEmpty() ? function : text;
        e.charactersIgnoringModifiers = e.characters.toLower();
        e.isARepeat = repeat;
        return e;
    }
    void key(int k, Qt::KeyboardModifiers mods = {}, const QString& text = {}, bool repeat = false) {
        engine.keyDown(keyOf(k, mods, text, repeat));
    }
    void type(const QString& letter) {
        // Works for the letters a to z only, as the key is found by distance: "C" is lowered to c,
        // which is 2 after a, giving Qt::Key_C. The text keeps its case and no Shift is reported.
        engine.keyDown(keyOf(Qt::Key_A + (letter.at(0).toLower().unicode() - u'a'), {}, letter));
    }
};

} // namespace qv::dazu::selectiontest
