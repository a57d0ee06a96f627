// Logical trees (release, clone, look-ups, the entries by template version), template editing
// with learned cell positions, and version-1 node attributes and node information.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "FormsTestUtil.h"
#include "forms/logstructure/LogicalApi.h"
#include "forms/logstructure/MetaEdit.h"
#include "forms/logstructure/NodeInfo.h"
#include "glyphread/Memory.h"
#include "logstructure/LsParams.h"
#include "memctl/AllocFailHook.h"

using formstest::charAt;
using formstest::sjis;

namespace {

// Allocates one zeroed T with GR_CALLOC, so unset pointers start null and unset counts start at 0.
// No constructor runs, which limits T to plain structs, and the block has to go back through
// GR_FREE or a function of the library that releases it.
template <typename T> T* make() {
    return static_cast<T*>(GR_CALLOC(1, sizeof(T)));
}
// Zeroed table of n pointers. For n of 0 it still allocates one slot, so an empty list made here
// is a non-null pointer with a count of 0 beside it.
template <typename T> T** array(size_t n) {
    return static_cast<T**>(GR_CALLOC(n ? n : 1, sizeof(T*)));
}
// Copies the bytes into library memory. The extra byte stays zero from GR_CALLOC and ends the
// string, so multi-byte names are copied unchanged.
char* text(const std::string& s) {
    auto* t = static_cast<char*>(GR_CALLOC(s.size() + 1, 1));
    std::memcpy(t, s.data(), s.size());
    return t;
}

// A well-formed tree of n nodes: random parents, candidates of one or two strings (some strings
// shared by two candidates), characters with null slots, rows over the characters.
LogicalTree* buildTree(std::mt19937& rng, int32_t n) {
    // The shape depends only on n and the state of rng, so a fixed seed repeats the same trees.
    // Everything in the tree is heap memory, and the caller gives it back with freeTree.
    LogicalTree* t = make<LogicalTree>();
    t->nodes = array<LogicalNode>(size_t(n));
    t->nodeCount = n;
    t->reserved = rng() % 7;
    // Children are collected here first, because a node's child table can be allocated only once
    // its final number of children is known; the second loop copies them over.
    std::vector<std::vector<LogicalNode*>> kids(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        LogicalNode* node = make<LogicalNode>();
        t->nodes[i] = node;
        node->flags = rng() % 3;
        node->nodeType = rng() % 2;
        node->nodeId = uint32_t(i);
        node->metaNodeId = 10 * i + 1;
        node->name = text(sjis("項目") + std::to_string(i));
        node->classFlag = i % 3 ? -1 : 4;
        if (i % 2) node->className = text("class");
        // Set to a nonzero value so that the check for 0 in a clone, made in expectSameShape, can
        // tell a reset flag from a copied one.
        node->rebuild = 1;
        if (i > 0) {
            // The parent comes from the nodes made before this one, so no cycle can arise and
            // every node leads up to node 0. For i = 1 the only choice is node 0, so with two or
            // more nodes the root has a child.
            node->parent = t->nodes[rng() % uint32_t(i)];
            kids[size_t(indexOfNode(t, node->parent))].push_back(node);
        }
    }
    t->root = t->nodes[0];
    std::vector<LogicalString*> strings;
    for (int32_t i = 0; i < n; ++i) {
        LogicalNode* node = t->nodes[i];
        node->childCount = int32_t(kids[size_t(i)].size());
        node->children = array<LogicalNode>(kids[size_t(i)].size());
        for (size_t k = 0; k < kids[size_t(i)].size(); ++k)
            node->children[k] = kids[size_t(i)][k];
        const int32_t cands = int32_t(rng() % 3);
        node->candidates = array<LogicalCandidate>(size_t(cands));
        node->candidateCount = cands;
        for (int32_t c = 0; c < cands; ++c) {
            LogicalCandidate* cand = make<LogicalCandidate>();
            node->candidates[c] = cand;
            const int32_t m = 1 + int32_t(rng() % 2);
            cand->strings = array<LogicalString>(size_t(m));
            cand->stringCount = m;
            for (int32_t k = 0; k < m; ++k) {
                LogicalString* s = nullptr;
                // About one time in four an existing string is used again. The pool also holds
                // strings made a moment ago for this same candidate, so a candidate may list one
                // string twice and the string's owner list may name one node twice.
                if (!strings.empty() && rng() % 4 == 0) {
                    s = strings[rng() % strings.size()]; // shared with an earlier candidate
                } else {
                    s = make<LogicalString>();
                    s->areaFlag = rng() % 2;
                    s->area = {uint16_t(rng() % 100), 2, 300, 40};
                    s->text = text("No." + std::to_string(strings.size()));
                    s->keyword = rng() % 2 ? text(sjis("番号")) : nullptr;
                    // Counts the two characters of the keyword, not its bytes.
                    s->keywordLength = s->keyword ? 2 : 0;
                    s->metaStringNo = int32_t(rng() % 3);
                    s->metaItemNo = int32_t(rng() % 2);
                    s->reservedHalf = 3;
                    // Nonzero on purpose: expectSameShape expects 0 here in a clone.
                    s->sourceWord = 99;
                    s->charCount = int32_t(rng() % 4);
                    // With charCount 0 this is still a one-slot table, so code that walks it must
                    // go by the count and not by the pointer.
                    s->chars = array<tagCharColor>(size_t(s->charCount));
                    for (int32_t ch = 0; ch < s->charCount; ++ch) {
                        if (rng() % 3 == 0) continue; // a null slot
                        s->chars[ch] = make<tagCharColor>();
                        *s->chars[ch] =
                            charAt(uint16_t('0' + ch), uint16_t(10 * ch), 0, uint16_t(10 * ch + 9), 9, 'x');
                    }
                    // A row is made only over at least one character, so a string with rows has a
                    // chars[0] slot, though that slot may be null. ForeignReferencesFailTheClone
                    // picks its trees with this in mind.
                    if (s->charCount > 0 && rng() % 2) {
                        s->rowCount = 1;
                        s->rows = array<LogicalRow>(1);
                        s->rows[0] = make<LogicalRow>();
                        s->rows[0]->flag = 5;
                        s->rows[0]->area = s->area;
                        s->rows[0]->charCount = s->charCount;
                        s->rows[0]->chars = array<tagCharColor>(size_t(s->charCount));
                        for (int32_t ch = 0; ch < s->charCount; ++ch) {
                            // The row has a pointer table of its own but shares the characters
                            // with the string. They are one set of objects reached by two paths,
                            // and a release must free each of them once.
                            s->rows[0]->chars[ch] = s->chars[ch];
                            // Back link from the character to its row. The field is declared with
                            // another row type, hence the cast; expectSameShape casts it back
                            // before looking the row up.
                            if (s->chars[ch]) s->chars[ch]->row = reinterpret_cast<tagRowColor*>(s->rows[0]);
                        }
                    }
                    s->cells = array<tagCellColor>(1);
                    s->cellCount = 0;
                    strings.push_back(s);
                }
                cand->strings[k] = s;
                // Grows the owner list by one entry for each use of the string. A new string
                // starts with a null list, for which the reallocation acts as a first allocation.
                LogicalNode** owners = static_cast<LogicalNode**>(
                    GR_REALLOC(s->owners, size_t(s->ownerCount + 1) * sizeof(LogicalNode*)));
                s->owners = owners;
                s->owners[s->ownerCount++] = node;
            }
        }
        if (cands > 0) { // the chosen candidate's strings, in an array of the node's own
            node->stringCount = node->candidates[0]->stringCount;
            node->strings = array<LogicalString>(size_t(node->stringCount));
            // Copies pointers only: the node's table is separate from the candidate's, while the
            // strings in it stay shared with the candidate and with the tree's string table.
            std::memcpy(node->strings, node->candidates[0]->strings,
                        sizeof(LogicalString*) * size_t(node->stringCount));
        }
    }
    // The pool gained an entry only when a string was created, so the table lists each string
    // once, however many candidates use it.
    t->stringCount = uint32_t(strings.size());
    t->strings = array<LogicalString>(strings.size());
    for (size_t i = 0; i < strings.size(); ++i)
        t->strings[i] = strings[i];
    return t;
}

// freeLogicalTree releases what the tree holds but not the LogicalTree struct, so the struct,
// which buildTree or makeCloneTree allocated, is freed separately and last.
void freeTree(LogicalTree* t) {
    freeLogicalTree(t);
    GR_FREE(t);
}

// Makes null strings comparable: two nulls are equal, while null and an empty string differ.
// Handing a null pointer to std::string would be undefined.
std::string str(const char* s) {
    return s ? s : "(null)";
}

// Two trees are the same by position: every reference points to the same table position, every
// value equal (the rebuild flag, cells and source word are not carried).
void expectSameShape(const LogicalTree* a, const LogicalTree* b) {
    // The counts are asserted before the loops because both trees are indexed by a's counts. A
    // failed assertion leaves only this function; the calling test goes on.
    ASSERT_EQ(a->nodeCount, b->nodeCount);
    ASSERT_EQ(a->stringCount, b->stringCount);
    EXPECT_EQ(a->reserved, b->reserved);
    EXPECT_EQ(indexOfNode(a, a->root), indexOfNode(b, b->root));
    for (int32_t i = 0; i < a->nodeCount; ++i) {
        const LogicalNode *x = a->nodes[i], *y = b->nodes[i];
        ASSERT_NE(x, y);
        EXPECT_EQ(x->flags, y->flags);
        EXPECT_EQ(x->nodeType, y->nodeType);
        // The root has no parent and the look-up gives -1 for null, so its line compares -1 with
        // -1.
        EXPECT_EQ(indexOfNode(a, x->parent), indexOfNode(b, y->parent));
        ASSERT_EQ(x->childCount, y->childCount);
        for (int32_t k = 0; k < x->childCount; ++k)
            EXPECT_EQ(indexOfNode(a, x->children[k]), indexOfNode(b, y->children[k]));
        ASSERT_EQ(x->candidateCount, y->candidateCount);
        for (int32_t c = 0; c < x->candidateCount; ++c) {
            ASSERT_EQ(x->candidates[c]->stringCount, y->candidates[c]->stringCount);
            for (int32_t k = 0; k < x->candidates[c]->stringCount; ++k)
                EXPECT_EQ(indexOfString(a, x->candidates[c]->strings[k]),
                          indexOfString(b, y->candidates[c]->strings[k]));
        }
        ASSERT_EQ(x->stringCount, y->stringCount);
        // The clone needs its own pointer table. The check is left out for empty lists, since two
        // null pointers would be equal and still correct.
        if (x->stringCount) EXPECT_NE(x->strings, y->strings);
        for (int32_t k = 0; k < x->stringCount; ++k)
            EXPECT_EQ(indexOfString(a, x->strings[k]), indexOfString(b, y->strings[k]));
        EXPECT_EQ(x->nodeId, y->nodeId);
        EXPECT_EQ(x->metaNodeId, y->metaNodeId);
        EXPECT_EQ(str(x->name), str(y->name));
        EXPECT_EQ(str(x->className), str(y->className));
        EXPECT_EQ(x->classFlag, y->classFlag);
        // Asked of b only: b is always the clone, while a may be a built tree whose flags are 1.
        EXPECT_EQ(y->rebuild, 0);
    }
    for (uint32_t i = 0; i < a->stringCount; ++i) {
        const LogicalString *x = a->strings[i], *y = b->strings[i];
        EXPECT_EQ(x->areaFlag, y->areaFlag);
        EXPECT_EQ(std::memcmp(&x->area, &y->area, sizeof x->area), 0);
        EXPECT_EQ(str(x->text), str(y->text));
        EXPECT_EQ(str(x->keyword), str(y->keyword));
        EXPECT_EQ(x->keywordLength, y->keywordLength);
        EXPECT_EQ(x->metaStringNo, y->metaStringNo);
        EXPECT_EQ(x->metaItemNo, y->metaItemNo);
        EXPECT_EQ(x->reservedHalf, y->reservedHalf);
        EXPECT_EQ(y->sourceWord, 0u);
        EXPECT_EQ(y->cellCount, 0u);
        ASSERT_EQ(x->charCount, y->charCount);
        for (int32_t c = 0; c < x->charCount; ++c) {
            // A null slot has to stay null at the same place. The next line then skips it, as
            // there is nothing to compare behind it.
            ASSERT_EQ(x->chars[c] == nullptr, y->chars[c] == nullptr);
            if (!x->chars[c]) continue;
            EXPECT_NE(x->chars[c], y->chars[c]);
            EXPECT_EQ(x->chars[c]->code, y->chars[c]->code);
            EXPECT_EQ(x->chars[c]->moreCands[0].code, y->chars[c]->moreCands[0].code);
            EXPECT_EQ(x->chars[c]->imageArea.right, y->chars[c]->imageArea.right);
            // The row link is compared by its position within each string. A character without a
            // row gives -1 on both sides, so a link that was lost or newly made shows up as well.
            EXPECT_EQ(indexOfRow(x, reinterpret_cast<LogicalRow*>(x->chars[c]->row)),
                      indexOfRow(y, reinterpret_cast<LogicalRow*>(y->chars[c]->row)));
        }
        ASSERT_EQ(x->rowCount, y->rowCount);
        for (int32_t r = 0; r < x->rowCount; ++r) {
            EXPECT_EQ(x->rows[r]->flag, y->rows[r]->flag);
            ASSERT_EQ(x->rows[r]->charCount, y->rows[r]->charCount);
            // Characters of a row are compared by their index in the string's own list, which
            // shows that the clone's rows point at the clone's characters and not at the source's.
            for (int32_t c = 0; c < x->rows[r]->charCount; ++c)
                EXPECT_EQ(indexOfChar(x, x->rows[r]->chars[c]), indexOfChar(y, y->rows[r]->chars[c]));
        }
        ASSERT_EQ(x->ownerCount, y->ownerCount);
        // The order of the owners counts, and so do repeated entries, since entry o is compared
        // with entry o.
        for (int32_t o = 0; o < x->ownerCount; ++o)
            EXPECT_EQ(indexOfNode(a, x->owners[o]), indexOfNode(b, y->owners[o]));
    }
}

TEST(LogicalTrees, CloneEqualsItsSourceByPosition) {
    std::mt19937 rng(141);
    // Starts at a root without parent or children and grows to 40 nodes. The generator runs on
    // from tree to tree, so each round gets another shape.
    for (int32_t n = 1; n <= 40; ++n) {
        LogicalTree* t = buildTree(rng, n);
        LogicalTree* c = makeCloneTree(t);
        ASSERT_NE(c, nullptr) << n;
        expectSameShape(t, c);
        // A clone of the clone is the same again, and both release cleanly.
        LogicalTree* cc = makeCloneTree(c);
        ASSERT_NE(cc, nullptr);
        expectSameShape(c, cc);
        // The clones go first and the source last. Any block shared between two of them would be
        // freed twice here.
        freeTree(cc);
        freeTree(c);
        freeTree(t);
    }
}

TEST(LogicalTrees, LookUpsComparePointers) {
    std::mt19937 rng(7);
    LogicalTree* t = buildTree(rng, 5);
    // A plain copy with the same contents and the same inner pointers as node 2 but another
    // address. It owns nothing and must not be released.
    LogicalNode stranger = *t->nodes[2];
    EXPECT_EQ(indexOfNode(t, t->nodes[3]), 3);
    EXPECT_EQ(indexOfNode(t, &stranger), -1);
    EXPECT_EQ(indexOfNode(t, nullptr), -1);
    // A random tree may have no strings at all, and stringCount - 1 would then wrap round because
    // the count is unsigned.
    if (t->stringCount > 0)
        EXPECT_EQ(indexOfString(t, t->strings[t->stringCount - 1]), int32_t(t->stringCount - 1));
    LogicalString empty{};
    EXPECT_EQ(indexOfChar(&empty, nullptr), -1);
    EXPECT_EQ(indexOfRow(&empty, nullptr), -1);
    freeTree(t);
}

TEST(LogicalTrees, ForeignReferencesFailTheClone) {
    std::mt19937 rng(3);
    // These four objects live on the stack and belong to no tree. They only lend their addresses,
    // so they must be out of the tree again before it is released.
    LogicalNode outsider{};
    LogicalString foreign{};
    tagCharColor loose{};
    LogicalRow otherRow{};
    // Each case puts one reference outside the tree's tables; the clone is null and the sanitizer
    // build shows nothing of the partial copy is left.
    const std::vector<std::pair<const char*, void (*)(LogicalTree*, LogicalNode*, LogicalString*,
                                                      tagCharColor*, LogicalRow*)>>
        cases = {
            {"root",
             [](LogicalTree* t, LogicalNode* o, LogicalString*, tagCharColor*, LogicalRow*) { t->root = o; }},
            {"parent", [](LogicalTree* t, LogicalNode* o, LogicalString*, tagCharColor*,
                          LogicalRow*) { t->nodes[1]->parent = o; }},
            {"child", [](LogicalTree* t, LogicalNode* o, LogicalString*, tagCharColor*,
                         LogicalRow*) { t->nodes[0]->children[0] = o; }},
            {"candidate string", [](LogicalTree* t, LogicalNode*, LogicalString* s, tagCharColor*,
                                    LogicalRow*) { t->nodes[0]->candidates[0]->strings[0] = s; }},
            {"node string", [](LogicalTree* t, LogicalNode*, LogicalString* s, tagCharColor*,
                               LogicalRow*) { t->nodes[0]->strings[0] = s; }},
            {"owner", [](LogicalTree* t, LogicalNode* o, LogicalString*, tagCharColor*,
                         LogicalRow*) { t->strings[0]->owners[0] = o; }},
            {"row character", [](LogicalTree* t, LogicalNode*, LogicalString*, tagCharColor* c,
                                 LogicalRow*) { t->strings[0]->rows[0]->chars[0] = c; }},
            {"character row",
             [](LogicalTree* t, LogicalNode*, LogicalString*, tagCharColor*, LogicalRow* r) {
                 t->strings[0]->chars[0]->row = reinterpret_cast<tagRowColor*>(r);
             }},
        };
    for (const auto& [name, spoil] : cases) {
        // A tree of the shape every case needs: a child of the root, a candidate whose first
        // string has a row over a first character.
        LogicalTree* t = nullptr;
        // Draws trees until one fits. Strings are created in node order, so when the root has a
        // candidate, strings[0] is the first string of that candidate. The order of the tests
        // matters: strings[0] may be read only after candidateCount > 0 has shown that there is
        // one.
        for (;;) {
            t = buildTree(rng, 4);
            LogicalNode* r = t->nodes[0];
            if (r->childCount > 0 && r->candidateCount > 0 && t->strings[0]->rows && t->strings[0]->chars[0])
                break;
            freeTree(t);
        }
        LogicalNode* root = t->nodes[0];
        // The unspoilt tree has to clone first, so that the null expected further down can only
        // come from the one changed reference.
        LogicalTree* good = makeCloneTree(t);
        ASSERT_NE(good, nullptr);
        freeTree(good);
        // This copies the struct alone, which is enough to bring back the root pointer. The other
        // seven slots lie behind pointers and are saved one by one.
        auto saved = *t; // the spoilt slot is put back before the release
        LogicalNode* savedParent = t->nodes[1]->parent;
        LogicalNode* savedChild = root->children[0];
        LogicalString* savedCand = root->candidates[0]->strings[0];
        LogicalString* savedNodeString = root->strings[0];
        LogicalNode* savedOwner = t->strings[0]->owners[0];
        tagCharColor* savedRowChar = t->strings[0]->rows[0]->chars[0];
        tagRowColor* savedCharRow = t->strings[0]->chars[0]->row;
        spoil(t, &outsider, &foreign, &loose, &otherRow);
        EXPECT_EQ(makeCloneTree(t), nullptr) << name;
        // All eight slots are written back whichever case ran. For the seven that were not touched
        // this stores the value they already have.
        t->root = saved.root;
        t->nodes[1]->parent = savedParent;
        root->children[0] = savedChild;
        root->candidates[0]->strings[0] = savedCand;
        root->strings[0] = savedNodeString;
        t->strings[0]->owners[0] = savedOwner;
        t->strings[0]->rows[0]->chars[0] = savedRowChar;
        t->strings[0]->chars[0]->row = savedCharRow;
        freeTree(t);
    }
    // A tree without nodes cannot be cloned; it gives null just as a null tree does.
    LogicalTree empty{};
    EXPECT_EQ(makeCloneTree(&empty), nullptr);
    EXPECT_EQ(makeCloneTree(nullptr), nullptr);
}

TEST(LogicalTrees, CloneUnderMemoryExhaustion) {
    std::mt19937 rng(11);
    LogicalTree* t = buildTree(rng, 12);
    // Round n makes the nth allocation of the clone fail. If a clone needs k allocations, rounds 1
    // to k are expected to give null and round k + 1 succeeds and ends the loop, so each point of
    // failure is visited once.
    for (int64_t n = 1;; ++n) {
        glyphread::memctl::failNthAllocation(n);
        LogicalTree* c = makeCloneTree(t);
        // Switched off before anything else runs, so that only makeCloneTree is exposed to the
        // failure.
        glyphread::memctl::failNthAllocation(0);
        if (c) {
            // A clone that is returned must be complete, so an allocation failure that was
            // swallowed on the way would show here as a difference.
            expectSameShape(t, c);
            freeTree(c);
            break;
        }
        // Upper bound, so that a clone that kept failing would end the test and not loop for ever.
        ASSERT_LT(n, 2000);
    }
    freeTree(t);
}

TEST(LogicalTrees, FreeArraysWithNullEntries) {
    std::mt19937 rng(5);
    // The table is zeroed, so slot 1, which is not filled, is the null entry that the release has
    // to step over.
    auto** trees = array<LogicalTree>(3);
    trees[0] = buildTree(rng, 6);
    trees[2] = buildTree(rng, 2);
    // The call takes over the trees, their structs and the table itself: nothing is freed here
    // afterwards. The next call shows that a null table is accepted even with a count of 4.
    EXPECT_EQ(vumo_ocr_free_logical_tree(trees, 3), 0);
    EXPECT_EQ(vumo_ocr_free_logical_tree(nullptr, 4), 0);
    freeLogicalTree(nullptr);
}

// ---- Entries by template version -----------------------------------------------------------

int32_t gCalls = 0;
// Takes the place of the version 2 recogniser. It checks the trailing arguments the entry passes
// on, and its result 5 tells it apart from recordV1, which returns 6. It writes a count so that a
// call made by mistake would also upset the check for untouched outputs.
int32_t recordV2(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*,
                 ExtendMetaLogicalTree*, LogicalTree*** trees, int32_t* count, void* p, int32_t a,
                 int32_t b) {
    ++gCalls;
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(a + b, 0);
    *count = 77;
    (void)trees;
    return 5;
}
// Takes the place of the version 1 recogniser. Version 1 outputs have to be cleared before the
// call, and as the test fills them with other values, the two checks here see whether that
// happened.
int32_t recordV1(VUMOOCR_BITMAP**, VUMOOCR_RECOGNIZE_PARAM*, VUMOOCR_LAYOUT_STRUCTURE*, VUMOOCR_KEYWORD*,
                 LogicalTree*** trees, int32_t* count) {
    ++gCalls;
    EXPECT_EQ(*trees, nullptr); // cleared before recognition
    EXPECT_EQ(*count, 0);
    return 6;
}

TEST(ExtendedEntries, DispatchByVersion) {
    // A reference to the table the entries themselves use, so the recorders take effect at once
    // for the whole process. The saved copy is put back at the end; only EXPECT checks are used in
    // between, because an ASSERT would return early and leave the recorders in place.
    auto& routes = glyphread::forms::lsRecognitionRoutes();
    const auto saved = routes;
    routes.recognizeV1 = recordV1;
    routes.recognizeV2 = recordV2;
    VUMOOCR_KEYWORD v1{};
    VUMOOCR_META_LOGICAL_STRUCTURE v2{};
    // Just a non-null pointer value that is not followed; the test compares only the address of
    // marker.
    LogicalTree* marker = reinterpret_cast<LogicalTree*>(0x10);
    LogicalTree** trees = &marker;
    int32_t count = 9;
    // An entry is called only if the version is known and the template pointer of that very
    // version is set. Version 3 has both pointers and is still ignored, and version 2 with only a
    // version 1 template is ignored too. Those cases return 0, so the result alone does not show
    // that nothing was recognised.
    struct {
        int32_t version;
        bool v1, v2;
        int32_t result;
        int32_t calls;
    } cases[] = {{3, true, true, 0, 0},
                 {2, true, false, 0, 0},
                 {1, false, true, 0, 0},
                 {2, false, true, 5, 1},
                 {1, true, false, 6, 1}};
    for (auto c : cases) {
        ExtendMetaLogicalTree t{c.version, c.v1 ? &v1 : nullptr, c.v2 ? &v2 : nullptr};
        // Set again for each case, because a dispatched call may have changed the outputs.
        trees = &marker;
        count = 9;
        gCalls = 0;
        EXPECT_EQ(vumo_ocr_extended_recognize_logical_tree(nullptr, nullptr, nullptr, &trees, &count, &t),
                  c.result);
        EXPECT_EQ(gCalls, c.calls);
        if (c.calls == 0) {
            EXPECT_EQ(trees, &marker); // outputs untouched
            EXPECT_EQ(count, 9);
        }
        // With no trees given, the rearranging entry follows the same choice: 0x10000 where a
        // matching template exists, 0 where the version and the template do not go together.
        EXPECT_EQ(vumo_ocr_extended_rearrange_logical_tree(&t, 0, nullptr, 0), c.calls ? 0x10000 : 0);
    }
    ExtendMetaLogicalTree one{1, &v1, nullptr};
    LogicalTree tree{};
    EXPECT_EQ(vumo_ocr_extended_partial_recognize_logical_tree(nullptr, nullptr, nullptr, &tree, &one),
              0x10000);
    routes = saved;
}

// ---- Templates -----------------------------------------------------------------------------

// A recognised node whose first string has the area and text.
struct Recognised {
    // The members point at one another: line.text into t, lines at line, node.strings at lines. A
    // copy or a move would leave those pointers on the old object, so a Recognised has to be used
    // where it was built and must outlive the calls that read it.
    std::string t;
    LogicalString line{};
    LogicalString* lines[1] = {&line};
    LogicalNode node{};
    // A null text leaves line.text null and not an empty string, which is how the tests make a
    // data line or an unreadable item line.
    Recognised(VUMOOCR_AREA a, const char* text) : t(text ? text : "") {
        line.area = a;
        line.text = text ? t.data() : nullptr;
        node.strings = lines;
        node.stringCount = 1;
    }
};

// Owns a version 2 template that starts as a root node alone, together with the default parameters
// it was made from.
struct Template {
    MetaLogicalParams defaults{};
    VUMOOCR_META_LOGICAL_STRUCTURE* s = nullptr;
    // The defaults have to be filled first, as the root node is made from them. EXPECT is used
    // because the fatal ASSERT macros cannot be used in a constructor.
    Template() {
        EXPECT_EQ(LS2_Make_MetaLogicalParams(&defaults), 0);
        EXPECT_EQ(vumo_ocr_meta_logical_structure_make_root_node(&s, &defaults), 0);
    }
    // The structure and the defaults hold separate parameter groups, so each is released on its
    // own. The defaults struct is a member, so only its groups are freed. This also runs for a
    // structure that a graft has emptied.
    ~Template() {
        LS_Delete_MetaLogicalStructure(s);
        LS2_Free_MetaLogicalParams_Groups(&defaults);
    }
    // Linear search for the first node with this ID, or null. IDs can occur more than once, and
    // the earliest entry of the table is then returned.
    VUMOOCR_META_LOGICAL_NODE* node(int32_t id) const {
        for (int32_t i = 0; i < s->nodeCount; ++i)
            if (s->nodes[i]->metaNodeId == id) return s->nodes[i];
        return nullptr;
    }
};

// Every node reachable from the root is in the node table once and the table holds nothing
// else; the same for every string of those nodes and the string table.
void expectTablesConsistent(const VUMOOCR_META_LOGICAL_STRUCTURE* s) {
    std::vector<const VUMOOCR_META_LOGICAL_NODE*> reach;
    std::vector<const VUMOOCR_META_LOGICAL_STRING*> strings;
    // Walks the tree with an explicit stack, checking each child's link back to its parent on the
    // way and collecting the strings of each node.
    std::vector<const VUMOOCR_META_LOGICAL_NODE*> todo = {s->root};
    while (!todo.empty()) {
        const auto* n = todo.back();
        todo.pop_back();
        reach.push_back(n);
        for (int32_t i = 0; i < n->stringCount; ++i)
            strings.push_back(n->strings[i]);
        for (int32_t i = 0; i < n->childCount; ++i) {
            EXPECT_EQ(n->children[i]->parent, n);
            todo.push_back(n->children[i]);
        }
    }
    // Equal sizes together with a count of exactly 1 for each reached node leave no room in the
    // table for an entry that cannot be reached. The same pair of checks is made for the strings.
    ASSERT_EQ(size_t(s->nodeCount), reach.size());
    for (const auto* n : reach)
        EXPECT_EQ(std::count(s->nodes, s->nodes + s->nodeCount, n), 1);
    ASSERT_EQ(size_t(s->stringCount), strings.size());
    for (const auto* t : strings)
        EXPECT_EQ(std::count(s->strings, s->strings + s->stringCount, t), 1);
    // An empty string table has to be a null pointer, not an allocated table of length 0.
    EXPECT_EQ(s->stringCount == 0, s->strings == nullptr);
}

TEST(Templates, IdsAndNamesOfAddedNodes) {
    Template t;
    ASSERT_EQ(t.s->nodeCount, 1);
    EXPECT_STREQ(t.s->root->name, "root");
    ASSERT_NE(t.s->root->attribute.relation, nullptr);
    const std::string amount = sjis("金額");
    Recognised item({10, 10, 90, 30}, amount.c_str()), data({100, 10, 190, 30}, nullptr);
    // The first argument is the layout, and null means that no cell positions are learned. The
    // last one is the ID of the parent node; here the pair goes under the root, the only node so
    // far.
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, t.s, &item.node, &data.node, 0),
              0);
    // A tuple takes a fresh multiple of ten for its item node and the next number for its data
    // node: 10 and 11 here, then 20 and 21.
    ASSERT_NE(t.node(10), nullptr);
    ASSERT_NE(t.node(11), nullptr);
    EXPECT_EQ(t.node(11)->name, amount + "(Data)");
    EXPECT_EQ(t.node(11)->parent, t.node(10));
    EXPECT_STREQ(t.node(10)->strings[0]->itemCands[0].text, amount.c_str());
    // A data node made without a text gets one data candidate whose expression has the pattern
    // "*".
    EXPECT_STREQ(t.node(11)->strings[0]->dataCands[0].exp->elements[0].pattern, "*");
    EXPECT_EQ(t.node(11)->strings[0]->dataCands[0].exp->elements[0].categories[0], 8);
    // A nonzero flag word leaves the numbering alone; so does a data node.
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_one_node(t.s, &item.node, 0, 5, 0), 0);
    // New nodes go to the end of the table, so the last entry is the one just added.
    EXPECT_EQ(t.s->nodes[t.s->nodeCount - 1]->metaNodeId, 20);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_one_node(t.s, &data.node, 10, 0, 1), 0);
    const VUMOOCR_META_LOGICAL_NODE* alone = t.s->nodes[t.s->nodeCount - 1];
    // The lone data node gets 21, the data number of the pair that would come next, and is named
    // after its parent node 10.
    EXPECT_EQ(alone->metaNodeId, 21);
    EXPECT_EQ(alone->name, amount + "(Data)");
    EXPECT_EQ(alone->strings[0]->charFlag, 0);
    // Neither single node moved the numbering on, so this tuple is numbered 20 and 21 as well, and
    // both IDs now stand in the table twice.
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, t.s, &item.node, &data.node, 0),
              0);
    EXPECT_NE(t.node(20), nullptr);
    EXPECT_EQ(t.s->nodes[t.s->nodeCount - 1]->metaNodeId, 21);
    // An item line without text cannot make an item node.
    Recognised blank({0, 0, 5, 5}, nullptr);
    EXPECT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, t.s, &blank.node, &data.node, 0),
              0x10000);
    // Without a structure there is nothing to add to, and the call reports 0, unlike the refused
    // item line before it.
    EXPECT_EQ(
        vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, nullptr, &item.node, &data.node, 0), 0);
    // Checked after the refused call too: it must not leave half a tuple behind in the tables.
    expectTablesConsistent(t.s);
}

// A 4 x 4 ruled table of cells 400 x 150 pixels whose neighbours share their line records; entry
// 0 of the cell list is the page.
struct Grid {
    // Five lines each way bound four rows and four columns. The records stay zeroed: what matters
    // is that neighbouring cells hold the same pointer. Lists and cells point into this object, so
    // a Grid must not be copied.
    tagRuledLineColor h[5]{}, v[5]{};
    tagCellColor page{}, cells[16]{};
    tagCellColor* list[17];
    VUMOOCR_LAYOUT_STRUCTURE layout{};
    Grid() {
        list[0] = &page;
        // The page is larger than the table, which ends at 1600 x 600. That leaves room for
        // rectangles that are on the page but in no cell.
        page.area = {0, 0, 1999, 999};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                // Cells are stored row by row. Cell (1, 2) is cells[6] with the area 800, 150,
                // 1200, 300 and stands at list[7], one further because of the page.
                tagCellColor& cell = cells[r * 4 + c];
                cell.area = {uint16_t(400 * c), uint16_t(150 * r), uint16_t(400 * c + 400),
                             uint16_t(150 * r + 150)};
                cell.leftLine = &v[c];
                cell.rightLine = &v[c + 1];
                // A cell's bottom line h[r + 1] is the top line of the cell below it, and its
                // right line v[c + 1] is the left line of the next cell.
                cell.topLine = &h[r];
                cell.bottomLine = &h[r + 1];
                list[1 + r * 4 + c] = &cell;
            }
        layout.cells = list;
        layout.cellCount = 17;
    }
    tagCellColor* at(int r, int c) { return &cells[r * 4 + c]; }
    // A rectangle that starts 20 pixels inside the cell. For (3, 0) it is 20, 470, 200, 510, and
    // for (1, 0) it is 20, 170, 200, 210.
    static VUMOOCR_AREA inside(int r, int c) {
        return {uint16_t(400 * c + 20), uint16_t(150 * r + 20), uint16_t(400 * c + 200),
                uint16_t(150 * r + 60)};
    }
};

TEST(Templates, RelativeCellPositions) {
    Grid g;
    // Distances are counted from the item to the data, so data above or to the left is negative:
    // item row 3 and data row 1 give -2. The relation is 8 for two different cells, 4 for one and
    // the same, 2 with only an item cell, 1 with only a data cell and 0 with neither.
    struct Case {
        tagCellColor *item, *data;
        int32_t rows, columns, relation;
    } cases[] = {
        {g.at(0, 1), g.at(2, 1), 2, 0, 8},  // same column, data below
        {g.at(3, 1), g.at(1, 1), -2, 0, 8}, //   data above
        {g.at(1, 0), g.at(1, 3), 0, 3, 8},  // same row, data to the right
        {g.at(1, 3), g.at(1, 1), 0, -2, 8}, //   to the left
        {g.at(0, 0), g.at(1, 1), 1, 1, 8},  // diagonal
        {g.at(2, 2), g.at(2, 2), 0, 0, 4},  {nullptr, nullptr, 0, 0, 0},
        {nullptr, g.at(0, 0), 0, 0, 1},     {g.at(0, 0), nullptr, 0, 0, 2},
    };
    for (const Case& c : cases) {
        // Started at 99 so that an output left unwritten is noticed even where 0 is expected.
        int32_t rows = 99, columns = 99, relation = 99;
        ASSERT_EQ(LS_Position_VUMOOCR_CELL_COLOR(&g.layout, c.item, c.data, &rows, &columns, &relation), 0);
        EXPECT_EQ(relation, c.relation);
        EXPECT_EQ(rows, c.rows) << (c.item ? c.item - g.cells : -1) << " "
                                << (c.data ? c.data - g.cells : -1);
        EXPECT_EQ(columns, c.columns)
            << (c.item ? c.item - g.cells : -1) << " " << (c.data ? c.data - g.cells : -1);
    }
    // A data cell whose lower-right corner lies inside the item cell.
    tagCellColor big{}, small{};
    // Neither cell is in the layout's list and their line pointers are null; only the areas are
    // set. The corner 300, 200 of the small cell lies within 400 x 300, and the answer is one row
    // and one column.
    big.area = {0, 0, 400, 300};
    small.area = {100, 50, 300, 200};
    int32_t rows = 0, columns = 0, relation = 0;
    LS_Position_VUMOOCR_CELL_COLOR(&g.layout, &big, &small, &rows, &columns, &relation);
    EXPECT_EQ(relation, 8);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 1);
    // The best cell of a rectangle, and none outside the table.
    VUMOOCR_CELL_COLOR* found = nullptr;
    LS_Search_VUMOOCR_CELL_COLOR(&g.layout, Grid::inside(2, 3), &found);
    EXPECT_EQ(found, g.at(2, 3));
    // This rectangle lies on the page but right of and below the table. The page entry must not be
    // returned for it, and found, which still holds the last hit, has to be reset to null.
    LS_Search_VUMOOCR_CELL_COLOR(&g.layout, {1700, 700, 1800, 800}, &found);
    EXPECT_EQ(found, nullptr);
}

TEST(Templates, LearnedRangesOfATuple) {
    Grid g;
    Template t;
    const std::string label = sjis("日付");
    // The item is in row 3 and its data in row 1 of the same column, so the row distance to be
    // learned is -2.
    Recognised item(Grid::inside(3, 0), label.c_str()), data(Grid::inside(1, 0), nullptr);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(&g.layout, t.s, &item.node, &data.node, 0),
              0);
    // The learned ranges must stand at all three levels of the data node: the node, its string and
    // the string's data candidate.
    for (const VUMOOCR_META_ATTRIBUTE* a : {&t.node(11)->attribute, &t.node(11)->strings[0]->attribute,
                                            &t.node(11)->strings[0]->dataCands[0].attribute}) {
        const VUMOOCR_META_PARAM_RELATION* r = a->relation;
        EXPECT_EQ(r->inverse_cell_limit, -2); // smallest row distance widened to the data above
        EXPECT_EQ(r->v_cell_limit, 5);
        EXPECT_EQ(r->upward_bits, 0);
        EXPECT_EQ(r->h_cell_limit, 5);
        EXPECT_EQ(r->up_reach, -300); // data top 170 less item top 470
        // Both left edges are at 20, an offset of 0, which a range reaching down to -500 already
        // takes in.
        EXPECT_EQ(r->left_reach, -500);
    }
    EXPECT_EQ(t.node(10)->attribute.relation->inverse_cell_limit, 0); // the item keeps the defaults
    // Rectangles in no cell: relation 0, only the offsets are learned.
    Recognised farItem({1700, 700, 1750, 720}, label.c_str()), farData({3000, 700, 3100, 720}, nullptr);
    ASSERT_EQ(
        vumo_ocr_meta_logical_structure_partial_adding_tuple(&g.layout, t.s, &farItem.node, &farData.node, 0),
        0);
    const VUMOOCR_META_PARAM_RELATION* r = t.node(21)->attribute.relation;
    // The right reach runs from the left edge of the item to the right edge of the data.
    EXPECT_EQ(r->right_reach, 1400); // 3100 - 1700
    EXPECT_EQ(r->inverse_cell_limit, 0);
    EXPECT_EQ(r->upward_bits, 0);
    // The self-test pair.
    EXPECT_EQ(LS_Test_Add_MetaLogicalNode_Tuple(t.s, &g.layout, 0), 0);
    expectTablesConsistent(t.s);
}

TEST(Templates, GraftingAndDeleting) {
    Template t, second;
    const std::string a = sjis("品名"), b = sjis("数量");
    Recognised ia({0, 0, 10, 10}, a.c_str()), ib({0, 0, 10, 10}, b.c_str()), d({20, 0, 30, 10}, nullptr);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, t.s, &ia.node, &d.node, 0), 0);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, second.s, &ib.node, &d.node, 0),
              0);
    // The second pair goes under node 10 of the second structure, which then has five nodes: the
    // root, 10, 11, and 20 and 21 below 10.
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, second.s, &ia.node, &d.node, 10),
              0);
    // The IDs 10, 11, 20 and 21 become 30, 31, 40 and 41, clear of those already used in the
    // target. The second root is not carried over, so the target grows from 3 to 3 + 4 = 7 nodes.
    ASSERT_EQ(vumo_ocr_meta_logical_structure_add_subtree(t.s, second.s, 10), 0);
    // The second structure's nodes moved under node 10 with their IDs raised by 20.
    EXPECT_EQ(second.s->nodeCount, 0);
    EXPECT_EQ(second.s->root, nullptr);
    // The emptied structure has no parameter group left either. The struct itself remains, and the
    // destructor of second still deletes it.
    EXPECT_EQ(second.s->defaultAttribute.relation, nullptr);
    ASSERT_NE(t.node(30), nullptr);
    EXPECT_EQ(t.node(30)->parent, t.node(10));
    EXPECT_NE(t.node(40), nullptr);
    EXPECT_EQ(t.s->nodeCount, 7);
    expectTablesConsistent(t.s);
    // Deleting node 30 drops its subtree (30, 31, 40, 41).
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_delete_node(t.s, 30), 0);
    // Seven nodes less the four of the subtree leave the root, 10 and 11.
    EXPECT_EQ(t.s->nodeCount, 3);
    EXPECT_EQ(t.node(40), nullptr);
    expectTablesConsistent(t.s);
    // A second structure of a root alone leaves the target as it was and is still emptied.
    Template bare;
    ASSERT_EQ(vumo_ocr_meta_logical_structure_add_subtree(t.s, bare.s, 10), 0);
    EXPECT_EQ(t.s->nodeCount, 3);
    EXPECT_EQ(bare.s->root, nullptr);
    EXPECT_EQ(bare.s->nodeCount, 0);
    // A graft onto an ID the structure lacks changes neither.
    Template third;
    ASSERT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, third.s, &ib.node, &d.node, 0),
              0);
    // After a refused graft the second structure still owns its root and its pair, so its
    // destructor has to find all three nodes intact.
    EXPECT_EQ(vumo_ocr_meta_logical_structure_add_subtree(t.s, third.s, 999), 0x10000);
    EXPECT_EQ(third.s->nodeCount, 3);
}

TEST(Templates, StringsCandidatesAndAttributes) {
    Template t;
    // The string has to come from GR_CALLOC, because the structure takes it over: delete_string
    // releases it further down, and s must not be used after that.
    auto* s = static_cast<VUMOOCR_META_LOGICAL_STRING*>(GR_CALLOC(1, sizeof(VUMOOCR_META_LOGICAL_STRING)));
    ASSERT_EQ(vumo_ocr_meta_logical_structure_add_string(t.s, t.s->root, s), 0);
    EXPECT_EQ(t.s->stringCount, 1u);
    const std::string kw = sjis("合計");
    ASSERT_EQ(vumo_ocr_meta_logical_structure_add_logical_item(s, kw.c_str()), 0);
    // A null keyword is refused with 0x10000; the item candidate added before it stays and is used
    // below.
    EXPECT_EQ(vumo_ocr_meta_logical_structure_add_logical_item(s, nullptr), 0x10000);
    uint16_t codes[2] = {0x824F, 0x8258};
    // The expression and its codes are on the stack, so the candidate has to keep a copy of its
    // own at every level. The checks below look at the innermost one, the code list.
    VUMOOCR_REGULAR_EXP e{const_cast<char*>("*"), nullptr, 0, codes, 2, 1, 9};
    VUMOOCR_HIER_REGULAR_EXP exp{&e, 1};
    ASSERT_EQ(vumo_ocr_meta_logical_structure_add_logical_data(s, &exp), 0);
    EXPECT_NE(s->dataCands[0].exp->elements[0].codes, codes); // a deep copy
    EXPECT_EQ(s->dataCands[0].exp->elements[0].codes[1], 0x8258);
    EXPECT_EQ(s->itemCands[0].owner, s);
    // The same defaults are written at five levels: string, item candidate, data candidate, node
    // and whole structure.
    ASSERT_EQ(vumo_ocr_meta_logical_structure_edit_string_attribute(s, &t.defaults), 0);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_edit_logical_item_attribute(&s->itemCands[0], &t.defaults), 0);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_edit_logical_data_attribute(&s->dataCands[0], &t.defaults), 0);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_edit_node_attribute(t.s->root, &t.defaults), 0);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_edit_default_attribute(t.s, &t.defaults), 0);
    // The string must hold its own parameter group. With a shared pointer, the structure and the
    // defaults would both release the same block in the destructor of Template.
    EXPECT_NE(s->attribute.relation, t.defaults.relation);
    ASSERT_EQ(vumo_ocr_meta_logical_structure_delete_string(t.s, t.s->root, s), 0);
    EXPECT_EQ(t.s->stringCount, 0u);
    // Removing the last string turns both tables, the structure's and the node's, back into null
    // pointers, the form expectTablesConsistent asks for.
    EXPECT_EQ(t.s->strings, nullptr);
    EXPECT_EQ(t.s->root->strings, nullptr);
}

TEST(Templates, RandomEditSequencesKeepTheTables) {
    std::mt19937 rng(2026);
    const std::string names[3] = {sjis("氏名"), sjis("住所"), sjis("電話")};
    for (int round = 0; round < 30; ++round) {
        Template t;
        for (int step = 0; step < 40; ++step) {
            // The root is kept out of the deletions below, so nodeCount is at least 1 and the
            // division is defined. The node is looked up afresh at each step, because an earlier
            // step may have freed it.
            const int32_t pick = int32_t(rng() % uint32_t(t.s->nodeCount));
            VUMOOCR_META_LOGICAL_NODE* n = t.s->nodes[pick];
            Recognised item({uint16_t(rng() % 500), 10, 600, 40}, names[rng() % 3].c_str());
            Recognised data({700, 10, 800, 40}, nullptr);
            switch (rng() % 7) {
            case 0:
            case 1:
                EXPECT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, t.s, &item.node,
                                                                               &data.node, n->metaNodeId),
                          0);
                break;
            case 2:
                // Both the flag word and the choice between item and data node are random. Some of
                // these nodes do not advance the numbering, so IDs may repeat during a run and a
                // later call by ID may act on another node than n.
                EXPECT_EQ(vumo_ocr_meta_logical_structure_partial_adding_one_node(
                              t.s, &item.node, n->metaNodeId, rng() % 2, rng() % 2),
                          0);
                break;
            case 3: {
                // The item candidate is added after the string has joined the tables, so this also
                // covers a change to a string the structure already owns.
                auto* s = static_cast<VUMOOCR_META_LOGICAL_STRING*>(
                    GR_CALLOC(1, sizeof(VUMOOCR_META_LOGICAL_STRING)));
                s->node = n;
                EXPECT_EQ(vumo_ocr_meta_logical_structure_add_string(t.s, n, s), 0);
                EXPECT_EQ(vumo_ocr_meta_logical_structure_add_logical_item(s, names[0].c_str()), 0);
                break;
            }
            case 4:
                // Also guards the remainder below against a division by 0.
                if (n->stringCount > 0)
                    EXPECT_EQ(vumo_ocr_meta_logical_structure_delete_string(
                                  t.s, n, n->strings[rng() % uint32_t(n->stringCount)]),
                              0);
                break;
            case 5:
                // Deleting the root would leave the structure without the node the following steps
                // start from.
                if (n != t.s->root)
                    EXPECT_EQ(vumo_ocr_meta_logical_structure_partial_delete_node(t.s, n->metaNodeId), 0);
                break;
            case 6: {
                // Lives only within this case. The graft moves its pair into t.s and empties it,
                // and its destructor then runs on the empty structure.
                Template other;
                EXPECT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, other.s, &item.node,
                                                                               &data.node, 0),
                          0);
                EXPECT_EQ(vumo_ocr_meta_logical_structure_add_subtree(t.s, other.s, n->metaNodeId), 0);
                break;
            }
            }
            ASSERT_NE(t.s->root, nullptr);
            expectTablesConsistent(t.s);
            // A fatal failure inside expectTablesConsistent ends only that function. Without this
            // test the run would go on editing tables already known to be inconsistent.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(Templates, MemoryExhaustionStaysReleasable) {
    const std::string label = sjis("合計");
    Grid g;
    // Three operations are run to exhaustion in turn: 0 adds a tuple with learned cells, 1 makes a
    // root node, 2 adds a single data node.
    for (int which = 0; which < 3; ++which) {
        for (int64_t n = 1;; ++n) {
            // Built anew for every n and before the failure is armed, so that allocations made by
            // the set-up are not counted and each attempt starts from the same state.
            Template t;
            Template other;
            Recognised item(Grid::inside(0, 0), label.c_str()), data(Grid::inside(1, 0), nullptr);
            EXPECT_EQ(vumo_ocr_meta_logical_structure_partial_adding_tuple(nullptr, other.s, &item.node,
                                                                           &data.node, 0),
                      0);
            glyphread::memctl::failNthAllocation(n);
            int32_t r = 0;
            // Filled only by operation 1. It is deleted in all three, so the delete also has to
            // accept null.
            VUMOOCR_META_LOGICAL_STRUCTURE* fresh = nullptr;
            if (which == 0)
                r = vumo_ocr_meta_logical_structure_partial_adding_tuple(&g.layout, t.s, &item.node,
                                                                         &data.node, 0);
            if (which == 1) r = vumo_ocr_meta_logical_structure_make_root_node(&fresh, &t.defaults);
            if (which == 2)
                r = vumo_ocr_meta_logical_structure_partial_adding_one_node(t.s, &data.node, 0, 0, 1);
            glyphread::memctl::failNthAllocation(0);
            // Runs after a failure too, so a root node that was made only in part must be in a
            // state that can be released. The destructor of t puts the same demand on a half-added
            // tuple.
            LS_Delete_MetaLogicalStructure(fresh);
            if (r == 0) break;
            // Exhausted memory is reported as 0x10001, distinct from 0x10000, the result for
            // refused arguments.
            EXPECT_EQ(r, 0x10001) << which << " " << n;
            ASSERT_LT(n, 500);
        }
    }
}

// ---- Version-1 node information ------------------------------------------------------------

TEST(NodeInformation, FlatViewOfAVersionOneTemplate) {
    MetaLogicalNode root{}, data{};
    MetaLogicalNode* nodes[2] = {&root, &data};
    // Longer than the flat record keeps: the copy is cut to 255 characters, as checked below.
    std::string longName(300, 'n');
    root.name = longName.data();
    VUMOOCR_HIER_REGULAR_EXP cands[2]{};
    MetaLogicalString s0{}, s1{};
    // Both strings use the same candidate array, the first with two entries and the second with
    // one. The counts are what the string lists are built from.
    s0.dataCands = cands;
    s0.dataCandCount = 2;
    s0.max_char_no = 12;
    s0.data_merge_param = 70;
    s0.prior = 3;
    s1.dataCands = cands;
    s1.dataCandCount = 1;
    MetaLogicalString* strings[2] = {&s0, &s1};
    data.nodeType = 1;
    data.id = 11;
    data.parent = &root;
    data.strings = strings;
    data.stringCount = 2;
    // The clique lists the template's own nodes, the data node itself among them. In the flat view
    // each template pointer has to become a pointer to the attribute record at the same position.
    data.foreside = nodes;
    data.foresideCount = 2;
    MetaLogicalNode outsider{};
    MetaLogicalNode* back[1] = {&outsider};
    data.backward = back;
    data.backwardCount = 1;
    VUMOOCR_KEYWORD t{};
    t.nodes = nodes;
    t.nodeCount = 2;
    uint16_t *parents = nullptr, *children = nullptr, *conversion = nullptr;
    LS_NODE_ATTRIBUTE* attrs = nullptr;
    LS_STRING_ATTRIBUTE* strs = nullptr;
    LS_NODE_STRINGS* lists = nullptr;
    int32_t pairs = -1;
    ASSERT_EQ(LS_Read_NodeAttribute(&t, &parents, &children, &attrs, &strs, &conversion, &lists, &pairs), 0);
    // One pair for each node that has a parent. Here it is parent position 0 with child position
    // 1.
    EXPECT_EQ(pairs, 1);
    EXPECT_EQ(parents[0], 0);
    EXPECT_EQ(children[0], 1);
    EXPECT_EQ(std::strlen(attrs[0].name), 255u);
    EXPECT_EQ(attrs[1].node_id, 11);
    EXPECT_EQ(attrs[1].foreside_cllique[1], &attrs[1]);
    EXPECT_EQ(attrs[1].backside_cllique[0], nullptr); // not in the template
    // The list has one entry per data candidate and names the string it belongs to: two for string
    // 0 and one for string 1 give 0, 0, 1. There are no item candidates, so the item list is
    // empty.
    ASSERT_EQ(lists[1].data_string_no, 3);
    EXPECT_EQ(std::vector<uint16_t>(lists[1].data_strings, lists[1].data_strings + 3),
              (std::vector<uint16_t>{0, 0, 1}));
    EXPECT_EQ(lists[1].item_string_no, 0);
    EXPECT_EQ(strs[0].node_no, 1);
    EXPECT_EQ(strs[0].max_char_no, 12);
    // The flat record takes second_param from prior and first_param from data_merge_param.
    EXPECT_EQ(strs[0].second_param, 3);
    EXPECT_EQ(strs[0].first_param, 70);
    EXPECT_EQ(strs[1].string_no, 1);
    // Resets the pointers as well, so they can be used for the next read. The release is given the
    // same template, and the test changes nodeCount only after it.
    LS_Free_NodeAttribute(&t, &parents, &children, &attrs, &strs, &conversion, &lists);
    EXPECT_EQ(attrs, nullptr);
    // One node: no pairs; no nodes: a failure.
    t.nodeCount = 1;
    ASSERT_EQ(LS_Read_NodeAttribute(&t, &parents, &children, &attrs, &strs, &conversion, &lists, &pairs), 0);
    // With no pair to store, both position lists stay null, while the attributes are still read
    // and have to be released.
    EXPECT_EQ(pairs, 0);
    EXPECT_EQ(parents, nullptr);
    EXPECT_EQ(children, nullptr);
    LS_Free_NodeAttribute(&t, &parents, &children, &attrs, &strs, &conversion, &lists);
    t.nodeCount = 0;
    EXPECT_EQ(LS_Read_NodeAttribute(&t, &parents, &children, &attrs, &strs, &conversion, &lists, &pairs),
              0x10001);
    EXPECT_EQ(attrs, nullptr);
    // Memory exhaustion: 0x10001 with every output null.
    t.nodeCount = 2;
    // Each round makes one later allocation fail. A failed read has to clean up after itself, so
    // the release is called only after the successful one.
    for (int64_t n = 1;; ++n) {
        glyphread::memctl::failNthAllocation(n);
        const int32_t r =
            LS_Read_NodeAttribute(&t, &parents, &children, &attrs, &strs, &conversion, &lists, &pairs);
        glyphread::memctl::failNthAllocation(0);
        if (r == 0) {
            LS_Free_NodeAttribute(&t, &parents, &children, &attrs, &strs, &conversion, &lists);
            break;
        }
        EXPECT_EQ(r, 0x10001);
        EXPECT_EQ(attrs, nullptr);
        EXPECT_EQ(lists, nullptr);
        ASSERT_LT(n, 100);
    }
}

// Version 1 parameters with a chosen number of layers. meta points at the member relation, so an
// object of this type must not be copied.
struct Levels {
    OldMetaLogicalParams meta{};
    OLD_META_PARAM_RELATION relation{};
    explicit Levels(int32_t l) {
        relation.level_count = l;
        meta.relation = &relation;
    }
};

// Node information for a chain root <- a <- b with the given set counts.
struct Chain {
    // Entry k of the two arrays is one link: parents[k] is the position of the parent and
    // children[k] that of the child, giving 0 over 1 and 1 over 2.
    LS_TABLE table{};
    LS_NODE_ATTRIBUTE attrs[3]{};
    uint16_t parents[2] = {0, 1}, children[2] = {1, 2};
    Levels levels;
    // Only makes the node records and fills in the set counts. The matrices are sized from these
    // counts, so init is a separate step that a test calls afterwards.
    explicit Chain(int32_t l) : levels(l) {
        EXPECT_EQ(LS_Make_NodeInfo(&levels.meta, nullptr, &table, attrs, 3), 0);
        table.node_infos[0]->item_set_no = 1;
        table.node_infos[1]->item_set_no = 2;
        table.node_infos[2]->item_set_no = 1;
        table.node_infos[2]->data_set_no = 1;
    }
    ~Chain() { LS_Free_TBLNodeInfo(&levels.meta, nullptr, &table); }
    int32_t init() { return LS_Init_NodeInfo(&levels.meta, nullptr, &table, 3, 2, parents, children); }
};

TEST(NodeInformation, LayerMatrices) {
    Chain c(1);
    ASSERT_EQ(c.init(), 0);
    LS_NODE_INFO* a = c.table.node_infos[1];
    LS_NODE_INFO* b = c.table.node_infos[2];
    // next leads from a node to its parent, so the chain runs from b over a to the root.
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(a->next, c.table.node_infos[0]);
    EXPECT_EQ(b->attribute, &c.attrs[2]);
    EXPECT_EQ(b->pending, 1);
    ASSERT_EQ(a->child_no, 1);
    EXPECT_EQ(a->children[0], b);
    // b: one item and one data set under a's two item sets: 3 x 3.
    // One layer: the per-layer arrays have a single entry, so no higher matrix exists.
    EXPECT_EQ(GR_MSIZE(b->matrices), sizeof(float**));
    // Rows stand for the sets of the upper node and columns for those of b, each with one extra: 2
    // + 1 = 3 rows, and 1 item + 1 data + 1 = 3 columns.
    ASSERT_EQ(b->rows[0], 3u);
    ASSERT_EQ(b->columns[0], 3);
    float** m = b->matrices[0];
    // The inner 2 x 2 cells start at 1000000, while the extra column, the extra row and their
    // corner have start values of their own.
    const float expected[3][3] = {
        {1000000.0f, 1000000.0f, 2.5f}, {1000000.0f, 1000000.0f, 2.5f}, {7.5f, 7.5f, 0.6666667f}};
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 3; ++j)
            EXPECT_FLOAT_EQ(m[r][j], expected[r][j]) << r << "," << j;
    // Initialising again resets the inner cells and keeps the last row and column.
    m[0][1] = 3.0f;
    m[2][0] = 9.0f;
    // The two 2s are the inner sizes without the extra row and column, and 0 is the layer. The
    // matrix is reused in place, as the next check of its address shows.
    ASSERT_EQ(LS_Init_NodeInfo2(a, b, 2, 2, 0), 0);
    EXPECT_EQ(b->matrices[0], m);
    EXPECT_FLOAT_EQ(m[0][1], 1000000.0f);
    EXPECT_FLOAT_EQ(m[2][0], 9.0f);
    // Decisions append the chosen sets.
    ItemSet item{};
    ItemSet* itemSets[1] = {&item};
    // The list comes from GR_CALLOC because the test leaves its release to the node record; the
    // ItemSet it points to is on the stack.
    b->item_sets = static_cast<ItemSet**>(GR_CALLOC(1, sizeof(ItemSet*)));
    b->item_sets[0] = itemSets[0];
    ASSERT_EQ(LS_Make_NodeInfo_DecisionItemSet(b, 0), 0);
    EXPECT_EQ(b->decided_item_no, 1);
    // The data set count of b is 1, but it has no list to choose from, and the decision is
    // refused.
    EXPECT_EQ(LS_Make_NodeInfo_DecisionDataSet(b, 0), 0x10000); // no data set list
}

TEST(NodeInformation, HigherLayersOnlyWithMoreThanOneLayer) {
    Chain two(2);
    ASSERT_EQ(two.init(), 0);
    LS_NODE_INFO* b = two.table.node_infos[2];
    ASSERT_NE(b->matrices[1], nullptr); // b against the root: the root's one item set
    // The root has one item set, so there are 1 + 1 = 2 rows; the columns are those of b again, 1
    // + 1 + 1 = 3.
    EXPECT_EQ(b->rows[1], 2u);
    EXPECT_EQ(b->columns[1], 3);
    EXPECT_EQ(two.table.node_infos[0]->child_no, 1); // layer 1 adds no child
    // Above a there is only the root, which layer 0 already covers, so a has no ancestor left for
    // layer 1.
    EXPECT_EQ(two.table.node_infos[1]->matrices[1], nullptr);
}

TEST(NodeInformation, MemoryExhaustionStaysReleasable) {
    for (int64_t n = 1;; ++n) {
        Levels levels(2);
        LS_TABLE table{};
        LS_NODE_ATTRIBUTE attrs[3]{};
        uint16_t parents[2] = {0, 1}, children[2] = {1, 2};
        // Armed across both calls, so n counts on from the making of the records into their
        // initialisation and reaches the failure points of both.
        glyphread::memctl::failNthAllocation(n);
        int32_t r = LS_Make_NodeInfo(&levels.meta, nullptr, &table, attrs, 3);
        // Initialisation needs complete records, so it is left out when making them failed.
        if (r == 0) r = LS_Init_NodeInfo(&levels.meta, nullptr, &table, 3, 2, parents, children);
        glyphread::memctl::failNthAllocation(0);
        // Called on success and on failure alike, so it has to cope with a table that was filled
        // only in part.
        LS_Free_TBLNodeInfo(&levels.meta, nullptr, &table);
        if (r == 0) break;
        EXPECT_EQ(r, 0x10001);
        ASSERT_LT(n, 100);
    }
}

TEST(NodeInformation, VersionTwoDecisionStateIsReset) {
    // The records hang together as tree, node, level, set and info. The reset has to go down the
    // whole chain to reach the values set here, which are nonzero so that a change can be seen.
    LogicalWorkExtractInfo info{};
    info.t_matrix = 3.0f;
    info.t_flaglineage = 4;
    LogicalWorkExtractInfo* infos[1] = {&info};
    LogicalWorkExtractInfoSet set{};
    set.items = infos;
    set.item_no = 1;
    LogicalWorkExtractInfoSet* sets[1] = {&set};
    LogicalWorkCandidate cand{};
    cand.sets = sets;
    cand.set_no = 1;
    LogicalWorkCandidate* levels[1] = {&cand};
    // A table on the stack, used for two fields: the reset must drop booking_item without freeing
    // it and must leave cand_itemset as it is.
    void* held[1] = {&info};
    LogicalWorkNode node{};
    node.levels = levels;
    node.level_no = 1;
    node.node_info.decision_mark = 2;
    node.node_info.booking_item = held;
    node.node_info.booking_item_no = 1;
    node.node_info.posterior_prob = 0.5f;
    node.node_info.cand_itemset = held; // kept
    node.node_info.cand_itemset_no = 1;
    LogicalWorkNode* nodes[1] = {&node};
    LogicalWorkTree tree{};
    tree.nodes = nodes;
    tree.node_no = 1;
    MetaLogicalTree2 tmpl{};
    tmpl.nodeCount = 1;
    EXPECT_EQ(LS_Make_NodeInfo2(&tmpl, nullptr, &tree), 0);
    EXPECT_EQ(node.node_info.decision_mark, 0);
    EXPECT_EQ(node.node_info.booking_item, nullptr);
    EXPECT_EQ(node.node_info.booking_item_no, 0);
    EXPECT_EQ(node.node_info.posterior_prob, 0.0f);
    EXPECT_EQ(node.node_info.cand_itemset, held);
    // The same start value that the inner cells of the version 1 matrices get.
    EXPECT_FLOAT_EQ(info.t_matrix, 1000000.0f);
    EXPECT_EQ(info.t_flaglineage, 0);
}

TEST(NodeInformation, KeywordGroupsForRecognition) {
    EXPECT_EQ(LS_ext_FreeOneKeyWord(nullptr), 2);
    // Builds one group by hand with a block at each depth: the data list, its parts, and the codes
    // and pattern of a part.
    auto* g = static_cast<EXT_KEYWORD*>(GR_CALLOC(1, sizeof(EXT_KEYWORD)));
    g->datas = static_cast<EXT_DATA_DEF*>(GR_CALLOC(1, sizeof(EXT_DATA_DEF)));
    g->dataCount = 1;
    g->datas[0].parts = static_cast<EXT_REGULAR_EXP*>(GR_CALLOC(1, sizeof(EXT_REGULAR_EXP)));
    g->datas[0].partCount = 1;
    g->datas[0].parts[0].codes = static_cast<uint16_t*>(GR_CALLOC(3, sizeof(uint16_t)));
    g->datas[0].parts[0].pattern = static_cast<char*>(GR_CALLOC(3, 1));
    // Releases everything below the group and clears datas, but not the group array itself, which
    // the caller frees afterwards.
    EXPECT_EQ(LS_ext_FreeKeyWord(g, 1), 0);
    EXPECT_EQ(g->datas, nullptr);
    GR_FREE(g);
}

} // namespace
