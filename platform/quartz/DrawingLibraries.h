// Quartz stand-in, inside the platform library: the drawing libraries (Cairo, FreeType and
// libpng) are opened the first time something draws, not when the platform library is loaded, so
// a program that never draws (a render) maps none of them nor the twenty libraries they bring.
//
// Each function the stand-ins call is a macro here that calls through the table of the opened
// libraries, so call sites keep the libraries' own names; the libraries' headers are included
// first, so the macros never reach their declarations. Add a function the stand-ins start calling
// to its library's list. QuartzCairo.h includes this header.
//
// Thread rule: any thread; the libraries are opened once, under the C++ static-initialisation
// lock. A library that cannot be opened ends the program with a line naming it.
#pragma once

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

// Functions of libcairo.
#define QUARTZ_CAIRO_FUNCTIONS(X) \
  X(cairo_append_path) \
  X(cairo_clip) \
  X(cairo_clip_extents) \
  X(cairo_close_path) \
  X(cairo_copy_path) \
  X(cairo_create) \
  X(cairo_curve_to) \
  X(cairo_destroy) \
  X(cairo_fill) \
  X(cairo_font_options_create) \
  X(cairo_font_options_destroy) \
  X(cairo_font_options_set_hint_metrics) \
  X(cairo_font_options_set_hint_style) \
  X(cairo_format_stride_for_width) \
  X(cairo_ft_font_face_create_for_ft_face) \
  X(cairo_ft_font_face_set_synthesize) \
  X(cairo_ft_scaled_font_lock_face) \
  X(cairo_ft_scaled_font_unlock_face) \
  X(cairo_get_current_point) \
  X(cairo_get_matrix) \
  X(cairo_get_source) \
  X(cairo_has_current_point) \
  X(cairo_identity_matrix) \
  X(cairo_image_surface_create) \
  X(cairo_image_surface_create_for_data) \
  X(cairo_image_surface_get_data) \
  X(cairo_image_surface_get_format) \
  X(cairo_image_surface_get_height) \
  X(cairo_image_surface_get_stride) \
  X(cairo_image_surface_get_width) \
  X(cairo_line_to) \
  X(cairo_matrix_init) \
  X(cairo_matrix_init_identity) \
  X(cairo_matrix_init_scale) \
  X(cairo_matrix_multiply) \
  X(cairo_move_to) \
  X(cairo_new_path) \
  X(cairo_paint) \
  X(cairo_paint_with_alpha) \
  X(cairo_path_destroy) \
  X(cairo_path_extents) \
  X(cairo_pattern_add_color_stop_rgba) \
  X(cairo_pattern_create_linear) \
  X(cairo_pattern_destroy) \
  X(cairo_pattern_get_linear_points) \
  X(cairo_pattern_set_extend) \
  X(cairo_pattern_set_filter) \
  X(cairo_rectangle) \
  X(cairo_restore) \
  X(cairo_rotate) \
  X(cairo_save) \
  X(cairo_scale) \
  X(cairo_scaled_font_create) \
  X(cairo_scaled_font_destroy) \
  X(cairo_scaled_font_extents) \
  X(cairo_scaled_font_get_font_face) \
  X(cairo_scaled_font_get_font_options) \
  X(cairo_scaled_font_glyph_extents) \
  X(cairo_scaled_font_status) \
  X(cairo_set_antialias) \
  X(cairo_set_fill_rule) \
  X(cairo_set_font_face) \
  X(cairo_set_font_options) \
  X(cairo_set_font_size) \
  X(cairo_set_line_cap) \
  X(cairo_set_line_join) \
  X(cairo_set_line_width) \
  X(cairo_set_matrix) \
  X(cairo_set_miter_limit) \
  X(cairo_set_source) \
  X(cairo_set_source_rgba) \
  X(cairo_set_source_surface) \
  X(cairo_show_glyphs) \
  X(cairo_stroke) \
  X(cairo_stroke_extents) \
  X(cairo_surface_create_for_rectangle) \
  X(cairo_surface_destroy) \
  X(cairo_surface_flush) \
  X(cairo_surface_mark_dirty) \
  X(cairo_surface_mark_dirty_rectangle) \
  X(cairo_surface_reference) \
  X(cairo_surface_set_user_data) \
  X(cairo_surface_status) \
  X(cairo_surface_write_to_png) \
  X(cairo_transform) \
  X(cairo_translate) \
  X(cairo_user_to_device) \
  X(cairo_user_to_device_distance)

// Functions of libfreetype.
#define QUARTZ_FREETYPE_FUNCTIONS(X) \
  X(FT_Get_Char_Index) \
  X(FT_Init_FreeType) \
  X(FT_New_Face) \
  X(FT_New_Memory_Face)

// Functions of libpng.
#define QUARTZ_PNG_FUNCTIONS(X) \
  X(png_image_begin_read_from_memory) \
  X(png_image_finish_read) \
  X(png_image_free)

namespace quartz {

// One pointer for each function in the three lists, so the lists alone decide what the table
// holds. OpenAll fills a single static table and ends the process when a symbol is missing, so
// callers of Drawing need not check a pointer for null.
struct DrawingFunctions {
// decltype reads the type of the library's declaration without evaluating it, so the linker sees
// no reference to the symbol. X(cairo_clip) becomes a member cairo_clip of type void
// (*)(cairo_t*), and a call with wrong arguments still fails to compile.
#define QUARTZ_DRAWING_POINTER(name) decltype(&::name) name;
  // The call macros are not defined yet at this point. Where they are, as in OpenAll, a listed
  // name is followed by a closing parenthesis, not an opening one, and so is left alone.
  QUARTZ_CAIRO_FUNCTIONS(QUARTZ_DRAWING_POINTER)
  QUARTZ_FREETYPE_FUNCTIONS(QUARTZ_DRAWING_POINTER)
  QUARTZ_PNG_FUNCTIONS(QUARTZ_DRAWING_POINTER)
#undef QUARTZ_DRAWING_POINTER
};

// The functions of the drawing libraries, which are opened on the first call.
const DrawingFunctions& Drawing();

}  // namespace quartz

// A name is replaced only where an opening parenthesis follows it. Taking an address, such as
// passing cairo_surface_destroy as a callback, still names the library's own symbol and needs it
// at link time; a lambda that makes the call goes through the table.
#define FT_Get_Char_Index(...) (::quartz::Drawing().FT_Get_Char_Index(__VA_ARGS__))
// The preprocessor does not expand a macro again inside its own replacement, so the repeated name
// reaches the table's member.
#define FT_Init_FreeType(...) (::quartz::Drawing().FT_Init_FreeType(__VA_ARGS__))
#define FT_New_Face(...) (::quartz::Drawing().FT_New_Face(__VA_ARGS__))
// FreeType reads the font from the caller's bytes without copying them, so they must outlive the
// face.
#define FT_New_Memory_Face(...) (::quartz::Drawing().FT_New_Memory_Face(__VA_ARGS__))
// Macro and list entry go together. A macro without an entry fails to compile where it is used,
// because the table lacks the member; an entry without a macro leaves call sites on the library's
// symbol, past the table.
#define cairo_append_path(...) (::quartz::Drawing().cairo_append_path(__VA_ARGS__))
#define cairo_clip(...) (::quartz::Drawing().cairo_clip(__VA_ARGS__))
#define cairo_clip_extents(...) (::quartz::Drawing().cairo_clip_extents(__VA_ARGS__))
#define cairo_close_path(...) (::quartz::Drawing().cairo_close_path(__VA_ARGS__))
// The copy belongs to the caller, who frees it with cairo_path_destroy; appending it to a context
// does not hand it over.
#define cairo_copy_path(...) (::quartz::Drawing().cairo_copy_path(__VA_ARGS__))
// The context takes its own reference to the surface, so the caller may drop its reference while
// the context lives on.
#define cairo_create(...) (::quartz::Drawing().cairo_create(__VA_ARGS__))
#define cairo_curve_to(...) (::quartz::Drawing().cairo_curve_to(__VA_ARGS__))
#define cairo_destroy(...) (::quartz::Drawing().cairo_destroy(__VA_ARGS__))
// Filling consumes the current path, as do cairo_stroke and cairo_clip here. The variants that
// preserve it are not in the list, so using one means adding both its entry and its macro.
#define cairo_fill(...) (::quartz::Drawing().cairo_fill(__VA_ARGS__))
#define cairo_font_options_create(...) (::quartz::Drawing().cairo_font_options_create(__VA_ARGS__))
#define cairo_font_options_destroy(...) (::quartz::Drawing().cairo_font_options_destroy(__VA_ARGS__))
#define cairo_font_options_set_hint_metrics(...) (::quartz::Drawing().cairo_font_options_set_hint_metrics(__VA_ARGS__))
#define cairo_font_options_set_hint_style(...) (::quartz::Drawing().cairo_font_options_set_hint_style(__VA_ARGS__))
// Rows for cairo_image_surface_create_for_data need the stride given here, not width times pixel
// size: an A8 row 5 pixels wide takes 8 bytes. The result is -1 for an invalid format or too large
// a width.
#define cairo_format_stride_for_width(...) (::quartz::Drawing().cairo_format_stride_for_width(__VA_ARGS__))
// Cairo does not take over the FT_Face, which must stay open as long as the font face may be used.
#define cairo_ft_font_face_create_for_ft_face(...) (::quartz::Drawing().cairo_ft_font_face_create_for_ft_face(__VA_ARGS__))
#define cairo_ft_font_face_set_synthesize(...) (::quartz::Drawing().cairo_ft_font_face_set_synthesize(__VA_ARGS__))
// Each successful lock needs its unlock, and the face may be used only between the two. The result
// is null when the font is in error.
#define cairo_ft_scaled_font_lock_face(...) (::quartz::Drawing().cairo_ft_scaled_font_lock_face(__VA_ARGS__))
#define cairo_ft_scaled_font_unlock_face(...) (::quartz::Drawing().cairo_ft_scaled_font_unlock_face(__VA_ARGS__))
// Gives (0, 0) when there is no current point; cairo_has_current_point tells that apart from a
// real origin.
#define cairo_get_current_point(...) (::quartz::Drawing().cairo_get_current_point(__VA_ARGS__))
#define cairo_get_matrix(...) (::quartz::Drawing().cairo_get_matrix(__VA_ARGS__))
// The pattern is borrowed from the context, so the caller does not destroy it.
#define cairo_get_source(...) (::quartz::Drawing().cairo_get_source(__VA_ARGS__))
#define cairo_has_current_point(...) (::quartz::Drawing().cairo_has_current_point(__VA_ARGS__))
#define cairo_identity_matrix(...) (::quartz::Drawing().cairo_identity_matrix(__VA_ARGS__))
// Failure yields a surface in an error state, not null, so cairo_surface_status is the test.
#define cairo_image_surface_create(...) (::quartz::Drawing().cairo_image_surface_create(__VA_ARGS__))
// Cairo draws straight into the caller's memory, which must outlive the surface's use of it.
#define cairo_image_surface_create_for_data(...) (::quartz::Drawing().cairo_image_surface_create_for_data(__VA_ARGS__))
#define cairo_image_surface_get_data(...) (::quartz::Drawing().cairo_image_surface_get_data(__VA_ARGS__))
#define cairo_image_surface_get_format(...) (::quartz::Drawing().cairo_image_surface_get_format(__VA_ARGS__))
#define cairo_image_surface_get_height(...) (::quartz::Drawing().cairo_image_surface_get_height(__VA_ARGS__))
#define cairo_image_surface_get_stride(...) (::quartz::Drawing().cairo_image_surface_get_stride(__VA_ARGS__))
#define cairo_image_surface_get_width(...) (::quartz::Drawing().cairo_image_surface_get_width(__VA_ARGS__))
#define cairo_line_to(...) (::quartz::Drawing().cairo_line_to(__VA_ARGS__))
#define cairo_matrix_init(...) (::quartz::Drawing().cairo_matrix_init(__VA_ARGS__))
#define cairo_matrix_init_identity(...) (::quartz::Drawing().cairo_matrix_init_identity(__VA_ARGS__))
#define cairo_matrix_init_scale(...) (::quartz::Drawing().cairo_matrix_init_scale(__VA_ARGS__))
// The first operand takes effect first: scaling by 2 and then moving by 10 sends x = 3 to 16,
// while the other order gives 26.
#define cairo_matrix_multiply(...) (::quartz::Drawing().cairo_matrix_multiply(__VA_ARGS__))
#define cairo_move_to(...) (::quartz::Drawing().cairo_move_to(__VA_ARGS__))
#define cairo_new_path(...) (::quartz::Drawing().cairo_new_path(__VA_ARGS__))
#define cairo_paint(...) (::quartz::Drawing().cairo_paint(__VA_ARGS__))
#define cairo_paint_with_alpha(...) (::quartz::Drawing().cairo_paint_with_alpha(__VA_ARGS__))
#define cairo_path_destroy(...) (::quartz::Drawing().cairo_path_destroy(__VA_ARGS__))
#define cairo_path_extents(...) (::quartz::Drawing().cairo_path_extents(__VA_ARGS__))
// Offsets run from 0 to 1 along the gradient, and the colour is not premultiplied.
#define cairo_pattern_add_color_stop_rgba(...) (::quartz::Drawing().cairo_pattern_add_color_stop_rgba(__VA_ARGS__))
#define cairo_pattern_create_linear(...) (::quartz::Drawing().cairo_pattern_create_linear(__VA_ARGS__))
#define cairo_pattern_destroy(...) (::quartz::Drawing().cairo_pattern_destroy(__VA_ARGS__))
#define cairo_pattern_get_linear_points(...) (::quartz::Drawing().cairo_pattern_get_linear_points(__VA_ARGS__))
#define cairo_pattern_set_extend(...) (::quartz::Drawing().cairo_pattern_set_extend(__VA_ARGS__))
#define cairo_pattern_set_filter(...) (::quartz::Drawing().cairo_pattern_set_filter(__VA_ARGS__))
#define cairo_rectangle(...) (::quartz::Drawing().cairo_rectangle(__VA_ARGS__))
// Must match an earlier cairo_save; an unmatched restore puts the context into an error state. The
// current path is not part of what is saved, so it survives the restore.
#define cairo_restore(...) (::quartz::Drawing().cairo_restore(__VA_ARGS__))
#define cairo_rotate(...) (::quartz::Drawing().cairo_rotate(__VA_ARGS__))
#define cairo_save(...) (::quartz::Drawing().cairo_save(__VA_ARGS__))
#define cairo_scale(...) (::quartz::Drawing().cairo_scale(__VA_ARGS__))
#define cairo_scaled_font_create(...) (::quartz::Drawing().cairo_scaled_font_create(__VA_ARGS__))
#define cairo_scaled_font_destroy(...) (::quartz::Drawing().cairo_scaled_font_destroy(__VA_ARGS__))
#define cairo_scaled_font_extents(...) (::quartz::Drawing().cairo_scaled_font_extents(__VA_ARGS__))
#define cairo_scaled_font_get_font_face(...) (::quartz::Drawing().cairo_scaled_font_get_font_face(__VA_ARGS__))
#define cairo_scaled_font_get_font_options(...) (::quartz::Drawing().cairo_scaled_font_get_font_options(__VA_ARGS__))
#define cairo_scaled_font_glyph_extents(...) (::quartz::Drawing().cairo_scaled_font_glyph_extents(__VA_ARGS__))
#define cairo_scaled_font_status(...) (::quartz::Drawing().cairo_scaled_font_status(__VA_ARGS__))
#define cairo_set_antialias(...) (::quartz::Drawing().cairo_set_antialias(__VA_ARGS__))
#define cairo_set_fill_rule(...) (::quartz::Drawing().cairo_set_fill_rule(__VA_ARGS__))
#define cairo_set_font_face(...) (::quartz::Drawing().cairo_set_font_face(__VA_ARGS__))
#define cairo_set_font_options(...) (::quartz::Drawing().cairo_set_font_options(__VA_ARGS__))
#define cairo_set_font_size(...) (::quartz::Drawing().cairo_set_font_size(__VA_ARGS__))
#define cairo_set_line_cap(...) (::quartz::Drawing().cairo_set_line_cap(__VA_ARGS__))
#define cairo_set_line_join(...) (::quartz::Drawing().cairo_set_line_join(__VA_ARGS__))
#define cairo_set_line_width(...) (::quartz::Drawing().cairo_set_line_width(__VA_ARGS__))
// Replaces the whole transform, including whatever the context started with, whereas
// cairo_transform adds to the one in place.
#define cairo_set_matrix(...) (::quartz::Drawing().cairo_set_matrix(__VA_ARGS__))
#define cairo_set_miter_limit(...) (::quartz::Drawing().cairo_set_miter_limit(__VA_ARGS__))
#define cairo_set_source(...) (::quartz::Drawing().cairo_set_source(__VA_ARGS__))
#define cairo_set_source_rgba(...) (::quartz::Drawing().cairo_set_source_rgba(__VA_ARGS__))
#define cairo_set_source_surface(...) (::quartz::Drawing().cairo_set_source_surface(__VA_ARGS__))
#define cairo_show_glyphs(...) (::quartz::Drawing().cairo_show_glyphs(__VA_ARGS__))
// The line width is measured under the transform in force at this call, not the one in force when
// the width was set.
#define cairo_stroke(...) (::quartz::Drawing().cairo_stroke(__VA_ARGS__))
#define cairo_stroke_extents(...) (::quartz::Drawing().cairo_stroke_extents(__VA_ARGS__))
#define cairo_surface_create_for_rectangle(...) (::quartz::Drawing().cairo_surface_create_for_rectangle(__VA_ARGS__))
// Drops one reference; each cairo_surface_reference needs one of these in return.
#define cairo_surface_destroy(...) (::quartz::Drawing().cairo_surface_destroy(__VA_ARGS__))
// Needed before reading or changing a surface's pixels directly, so that pending drawing has
// reached them.
#define cairo_surface_flush(...) (::quartz::Drawing().cairo_surface_flush(__VA_ARGS__))
// The counterpart after a direct change: without it Cairo may go on using what it had cached of
// the old pixels.
#define cairo_surface_mark_dirty(...) (::quartz::Drawing().cairo_surface_mark_dirty(__VA_ARGS__))
#define cairo_surface_mark_dirty_rectangle(...) (::quartz::Drawing().cairo_surface_mark_dirty_rectangle(__VA_ARGS__))
#define cairo_surface_reference(...) (::quartz::Drawing().cairo_surface_reference(__VA_ARGS__))
// The key is compared by address, so it must be one lasting object, not a fresh one for each call.
#define cairo_surface_set_user_data(...) (::quartz::Drawing().cairo_surface_set_user_data(__VA_ARGS__))
#define cairo_surface_status(...) (::quartz::Drawing().cairo_surface_status(__VA_ARGS__))
#define cairo_surface_write_to_png(...) (::quartz::Drawing().cairo_surface_write_to_png(__VA_ARGS__))
#define cairo_transform(...) (::quartz::Drawing().cairo_transform(__VA_ARGS__))
#define cairo_translate(...) (::quartz::Drawing().cairo_translate(__VA_ARGS__))
#define cairo_user_to_device(...) (::quartz::Drawing().cairo_user_to_device(__VA_ARGS__))
// Leaves out the translation: under a scale of 2 and a move by 10, the distance (3, 0) becomes (6,
// 0), while cairo_user_to_device turns the point (3, 0) into (16, 0).
#define cairo_user_to_device_distance(...) (::quartz::Drawing().cairo_user_to_device_distance(__VA_ARGS__))
// Returns zero on failure. The caller clears the png_image and sets its version before this call.
#define png_image_begin_read_from_memory(...) (::quartz::Drawing().png_image_begin_read_from_memory(__VA_ARGS__))
#define png_image_finish_read(...) (::quartz::Drawing().png_image_finish_read(__VA_ARGS__))
// For a read given up between begin and finish; a finished read has already released its state.
#define png_image_free(...) (::quartz::Drawing().png_image_free(__VA_ARGS__))
