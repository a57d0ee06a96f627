/*
 * Looks at the shared library from the outside, first at its symbol table and then at its
 * behaviour before any initialisation. The first test finds the loaded library through the address
 * of one of its functions and asks dlsym for names that must be visible and names that must stay
 * internal. The second calls entries that need an engine, which have to answer with an error code,
 * and entries that work without one. It relies on no earlier initialisation attempt in the same
 * process, because even a refused one can change what vumo_ocr_result answers.
 */
#include "glyphread/Dib.h"
#include "glyphread/Label.h"
#include "glyphread/Memory.h"
#include "glyphread/VumoOcr.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

TEST(GlyphreadSharedLibrary, ExportsTheInterfaceOnly) {
    Dl_info info{};
    // dladdr returns 0 on failure, and dli_fname is used next, so the test stops here if the
    // lookup fails.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&vumo_ocr_result), &info), 0);
    // RTLD_NOLOAD hands out the copy that is already in the process and gives null instead of
    // loading another one, so the names are looked up in the very library this program is linked
    // with.
    void* lib = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    // dlsym compares plain strings, so a function is found only if it is exported and its name is
    // not mangled, which in C++ takes C linkage. Renaming an entry or dropping its export fails
    // here with the name printed.
    for (const char* name : {"vumo_ocr_result",
                             "vumo_ocr_set_engine_param",
                             "GetLabelData",
                             "LoadBITMAPFile",
                             "SwapOrder",
                             "FreeBITMAPINFOUtilBuffer",
                             "malloc__",
                             "GetPrivateProfileString",
                             "vumo_ocr_init_globalization",
                             "vumo_ocr_init",
                             "vumo_ocr_end",
                             "vumo_ocr_init_mqdf",
                             "vumo_ocr_init_bigram",
                             "vumo_ocr_end_bigram",
                             "vumo_ocr_init_bayes",
                             "vumo_ocr_char",
                             "vumo_ocr_char4",
                             "vumo_ocr_free_mathcing_info",
                             "LS_Calculate_BookingArea",
                             "Velmorr_Check5",
                             "Zozu_Didav5",
                             "LS_Make_Extend_Meta_Logical_Tree_Copy_Attribute",
                             "LS_Make_LogicalTrees",
                             "LS_Make_LogicalString",
                             "LS_Push_Char",
                             "LS_Push_CharColor",
                             "LS_Free_LogicalTrees",
                             "HalfToFull",
                             "FullToHalf",
                             "vumo_ocr_ext_FreeKeyWord",
                             "vumo_ocr_ext_Calloc",
                             "ext_clique2limit",
                             "reduceArea",
                             "ext_set_VUMOOCR_KEYWORD2_ver2",
                             "set_extract_word_param",
                             "vumo_ocr_recognize_logical_tree",
                             "vumo_ocr_free_logical_tree",
                             "makeCloneTree",
                             "vumo_ocr_extended_recognize_logical_tree",
                             "vumo_ocr_meta_logical_structure_make_root_node",
                             "vumo_ocr_meta_logical_structure_partial_adding_tuple",
                             "LS_Read_NodeAttribute",
                             "LS_Init_NodeInfo",
                             "vumo_ocr_text2",
                             "vumo_ocr_segment",
                             "vumo_ocr_textblock",
                             "vumo_ocr_tablefigure",
                             "vumo_ocr_segment3",
                             "vumo_ocr_table",
                             "vumo_ocr_figure",
                             "vumo_ocr_doc_direction",
                             "vumo_ocr_segment_article",
                             "vumo_ocr_line",
                             "vumo_ocr_line3",
                             "vumo_ocr_text_ex",
                             "vumo_ocr_text3_ex",
                             "vumo_ocr_init_ex",
                             "vumo_ocr_end_ex",
                             "vumo_ocr_char_ex",
                             "vumo_ocr_ExtractTextPara",
                             "vumo_ocr_region_recog_init",
                             "vumo_ocr_region_recog_end",
                             "vumo_ocr_GrayToTextImg",
                             "vumo_ocr_BitmapToTextImg"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    // These names must not be reachable from outside. A function of this name may exist inside the
    // library as long as its symbol is hidden. dlsym also searches the libraries this one depends
    // on, so none of those may export such a name either.
    for (const char* name : {"Free_Recog_Result",
                             "PrmChkRecog",
                             "ENGPRM_isUseThread",
                             "GetThreadSharedData",
                             "get_result2",
                             "createCategoryCodes",
                             "LoadLangDLL",
                             "zcdtohcd",
                             "tcd2ycd",
                             "LS_Make_SubCell",
                             "LS2_Make_MetaLogicalParams",
                             "LS_Make_Set_BarCordCheck",
                             "LS_Make_Extend_Meta_Logical_Tree",
                             "LS_Free_SubTable",
                             "loadBigram",
                             "search_path_bigram",
                             "rec_block3",
                             "ocr_text_entry3",
                             "ocr_text_entry3_ex",
                             "ReverseImage",
                             "CopyChar2CharColor",
                             "sort_by_x"})
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    // Gives back the reference that dlopen added; the library itself stays loaded for the program.
    dlclose(lib);
}

TEST(GlyphreadSharedLibrary, EntriesAnswerBeforeInitialisation) {
    VUMOOCR_RESULT r{};
    EXPECT_EQ(vumo_ocr_result(&r), VUMOOCR_ERR_NOT_INITIALIZED);
    EXPECT_EQ(vumo_ocr_get_searchword_size(), 0);
    // Ending an engine that was never started counts as success.
    EXPECT_EQ(vumo_ocr_end(), 0u);
    EXPECT_EQ(vumo_ocr_init_mqdf(nullptr), VUMOOCR_ERR_DICT_UNUSED);
    VUMOOCR_RESULT_SIZE size{};
    // The image and the parameters are empty as well, yet the missing initialisation is what gets
    // reported.
    EXPECT_EQ(vumo_ocr_line3(&size, nullptr, 0, VUMOOCR_IMAGE{}, VUMOOCR_PARAM{}),
              VUMOOCR_ERR_NOT_INITIALIZED);
    // Here the null arguments are reported although the engine is not initialised either, so this
    // entry checks its pointers first.
    EXPECT_EQ(vumo_ocr_text2(nullptr, nullptr, &size), VUMOOCR_ERR_NULL);
    // There is no result to compare; setting a parameter this early just has to return.
    vumo_ocr_set_engine_param("UseThread", "true");

    // The top two bits of the first byte are two neighbouring pixels of an 8 x 1 image, hence one
    // component. A DIB row is padded to four bytes, so the array holds four.
    const uint8_t rows[4] = {0xC0, 0, 0, 0};
    BITMAPINFO* d = CreateBinaryDIB(rows, 8, 1);
    ASSERT_NE(d, nullptr);
    LB* table = nullptr;
    uint16_t count = 0;
    ASSERT_EQ(GetLabelData(&table, &count, GetBitPointer(d), 8, 1, 4, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(count, 1);
    // The caller owns both results, and they go back by different routes: the label table through
    // free__, the bitmap through its own release function.
    free__(table, __FILE__, __LINE__);
    FreeBITMAPINFOUtilBuffer(d);
}
