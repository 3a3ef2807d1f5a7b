/*
 * Maps button identifiers to their names and wire strings through one constant table. Both public
 * functions search it by id and differ in how they treat a value without a row: ToString falls
 * back to the number, StringValue throws.
 */
#include "shell/navigation/ButtonNavigationEnum.h"

#include "engine/core/Exception.h"

namespace StompwellScripts::Common {

namespace {

struct Row {
    ButtonNavigationEnum id;
    const char* name;
    const char* wire;
};

// Rows are matched by id, not position: the enum skips 7, so DynamicScreen has value 8 but index
// 7. A new enumerator needs a row here, or StringValue throws for it. Wire strings are written out
// because they do not follow from the names: ABTESTlessonEnded is sent as "lesson_end".
constexpr Row kRows[] = {
    {ButtonNavigationEnum::CatalogButtonPad, "CatalogButtonPad", "catalog_button_pad"},
    {ButtonNavigationEnum::CatalogSampleSelected, "CatalogSampleSelected", "catalog_sample_selected"},
    {ButtonNavigationEnum::StopLesson, "StopLesson", "pad_stop_lesson"},
    {ButtonNavigationEnum::LessonResultRetry, "LessonResultRetry", "lesson_result_retry"},
    {ButtonNavigationEnum::LessonResultNext, "LessonResultNext", "lesson_result_next"},
    {ButtonNavigationEnum::LessonResultButtonCatalogue, "LessonResultButtonCatalogue",
     "lesson_result_button_catalogue"},
    {ButtonNavigationEnum::PadButtonCatalog, "PadButtonCatalog", "pad_button_catalog"},
    {ButtonNavigationEnum::DynamicScreen, "DynamicScreen", "dynamic_screen"},
    {ButtonNavigationEnum::SamplePackSuggestionLoadSample, "SamplePackSuggestionLoadSample",
     "sample_pack_suggestion_load_sample"},
    {ButtonNavigationEnum::LessonListLessonSelected, "LessonListLessonSelected",
     "lesson_list_lesson_selected"},
    {ButtonNavigationEnum::LessonListButtonFreestyle, "LessonListButtonFreestyle",
     "lesson_list_button_freestyle"},
    {ButtonNavigationEnum::SavedPerformanceQuit, "SavedPerformanceQuit", "saved_performance_quit"},
    {ButtonNavigationEnum::ABTESTlessonEnded, "ABTESTlessonEnded", "lesson_end"},
};

// The result points into the static table and stays valid; null means no row has this id.
const Row* Find(ButtonNavigationEnum id) {
    for (const Row& row : kRows) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

}  // namespace

std::string ToString(ButtonNavigationEnum value) {
    if (const Row* row = Find(value)) return row->name;
    return std::to_string(static_cast<int>(value));
}

std::string ButtonNavigationEnumExtension::StringValue(ButtonNavigationEnum type) {
    if (const Row* row = Find(type)) return row->wire;
    // The same lookup has just failed, so ToString yields the number here, for example "7 is not
    // handle in ...".
    throw engine::ArgumentOutOfRangeException(
        ToString(type) + " is not handle in ButtonNavigationEnum.StringValue", "type");
}

}  // namespace StompwellScripts::Common
