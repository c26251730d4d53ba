/*
 * Maps the layout page's settings to a preview bitmap id and draws such a bitmap at a zoom.
 * ChooseLayoutPreview reads the orientation from the public record, and poster, pages-per-sheet,
 * order, rotation, border and mixed-orientation fields from the private one. It then indexes one
 * of two fixed id tables and returns 0 for any index out of range. DrawZoomedPreview paints a
 * loaded bitmap at its own size; when the zoom is not 100 it stretches the pixels by the zoom
 * percentage inside a white frame with a black outline.
 */
#include "ui/pages/layout_preview.h"

#include <cstring>
#include <vector>

namespace korla::ui {
namespace {

// The pages-per-sheet value that selects poster printing; FirstColumn maps it to the last run of
// columns in the layout table.
constexpr SHORT kPoster = 22;

// Poster table [orientation][rotation][crop marks][poster type].
constexpr WORD kPosterPreviews[2][2][2][3] = {
    {{{144, 148, 154}, {145, 149, 155}}, {{150, 146, 156}, {147, 153, 157}}},
    {{{158, 162, 166}, {159, 163, 167}}, {{160, 164, 168}, {161, 165, 169}}},
};

// Layout table [border][orientation][rotation][mixed][column]; the columns are
// 2 pages with orders 0 and 1, then 4, 9 and poster with orders 0 to 3.
constexpr WORD kLayoutPreviews[2][2][2][2][14] = {
    {{{{847, 839, 835, 857, 851, 876, 831, 800, 813, 812, 860, 874, 846, 879},
       {977, 1011, 1036, 995, 950, 992, 1025, 942, 1046, 996, 959, 982, 987, 1020}},
      {{861, 872, 804, 840, 885, 816, 836, 785, 810, 805, 828, 873, 867, 821},
       {1013, 1042, 1009, 1016, 997, 1003, 973, 1048, 1004, 1012, 1019, 1027, 962, 1005}}},
     {{{809, 875, 830, 807, 850, 877, 798, 842, 815, 790, 777, 773, 775, 771},
       {966, 944, 1002, 1017, 1037, 988, 1030, 979, 991, 1043, 980, 939, 960, 937}},
      {{884, 852, 834, 845, 848, 870, 811, 824, 789, 787, 882, 781, 783, 779},
       {952, 1007, 955, 971, 993, 975, 1024, 1001, 1023, 1010, 978, 965, 986, 961}}}},
    {{{{871, 862, 829, 801, 853, 864, 794, 786, 795, 803, 826, 849, 866, 878},
       {1038, 1014, 1021, 989, 1035, 953, 1000, 949, 948, 1047, 1032, 1022, 1045, 984}},
      {{841, 808, 822, 823, 825, 797, 784, 788, 819, 802, 858, 837, 863, 844},
       {983, 1031, 974, 958, 999, 956, 1015, 970, 1026, 990, 1008, 976, 945, 1041}}},
     {{{883, 868, 832, 820, 814, 843, 869, 838, 791, 818, 778, 774, 776, 772},
       {994, 1028, 941, 957, 998, 946, 943, 1034, 972, 1006, 954, 940, 969, 938}},
      {{856, 827, 859, 854, 833, 799, 806, 793, 792, 796, 881, 782, 880, 780},
       {985, 968, 1018, 1039, 1033, 1029, 1044, 951, 1040, 947, 967, 981, 963, 964}}}},
};

// The first column of a number of pages a sheet; -1 when it has no columns.
int FirstColumn(SHORT pages) {
  // Each count owns a run of columns: 2 pages take columns 0 and 1, 4 pages 2 to 5, 9 pages 6 to 9
  // and poster 10 to 13. The caller adds the order to this start.
  switch (pages) {
    case 2: return 0;
    case 4: return 2;
    case 9: return 6;
    case kPoster: return 10;
    default: return -1;
  }
}

}  // namespace

WORD ChooseLayoutPreview(const DEVMODEW& pub, const PrivateDevmode& priv) {
  // Only DMORIENT_LANDSCAPE gives 1; portrait and any other value index row 0.
  const int landscape = pub.dmOrientation == DMORIENT_LANDSCAPE ? 1 : 0;
  // Mixed is 1 only with more than one page per sheet and a MixedOrient that matches the
  // orientation: 1 with landscape, 2 with portrait. For example MultipleUp 4, landscape and
  // MixedOrient 1 give 1, while MultipleUp 1 always gives 0.
  const int mixed = priv.MultipleUp > 1 && ((landscape && priv.MixedOrient == 1) || (!landscape && priv.MixedOrient == 2));
  int rotation = 0;
  // Rotate 1 and 2 flip the rotation by mixed. In landscape without mixed, Rotate 1 gives 0 ^ 1 =
  // 1 and Rotate 2 gives 0 ^ 0 = 0. Rotate 3 always gives 1, and any other value gives 0.
  switch (priv.Rotate) {
    case 1: rotation = mixed ^ landscape; break;
    case 2: rotation = mixed ^ (1 - landscape); break;
    case 3: rotation = 1; break;
    default: break;
  }
  // Poster printing uses the poster table before MultipleUp is looked at. Crop marks outside 0..1
  // or a poster type outside 0..2 give no preview.
  if (priv.PosterPrint != 0) {
    if (priv.CropMarks < 0 || priv.CropMarks > 1 || priv.PosterType < 0 || priv.PosterType > 2) return 0;
    return kPosterPreviews[landscape][rotation][priv.CropMarks][priv.PosterType];
  }
  const int first = FirstColumn(priv.MultipleUp);
  // A count with no columns, such as 1, has only an unrotated picture per orientation; a rotated
  // one gives 0.
  if (first < 0) return rotation == 0 ? (landscape ? 886 : 888) : 0;
  int order = priv.PageOrder;
  // For 4 and 9 pages an order of 0 stays 0 and any other drops by 2, so PageOrder 2 to 5 map to
  // columns 0 to 3. PageOrder 1 becomes -1 and is rejected below.
  if (priv.MultipleUp == 4 || priv.MultipleUp == 9) order = priv.PageOrder == 0 ? 0 : priv.PageOrder - 2;
  // Two pages have two order columns and the rest have four, which keeps first + order inside its
  // own run.
  const int columns = priv.MultipleUp == 2 ? 2 : 4;
  // Any order or border outside the table returns 0 rather than reading past a dimension.
  if (order < 0 || order >= columns || priv.PageBorder < 0 || priv.PageBorder > 1) return 0;
  return kLayoutPreviews[priv.PageBorder][landscape][rotation][mixed][first + order];
}

// Nothing is drawn for a null bitmap or one whose BITMAP header cannot be read. The source DC
// holds the bitmap on both paths and is restored and deleted at the end.
void DrawZoomedPreview(HDC dc, POINT origin, HBITMAP bitmap, int zoom) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return;
  const int width = info.bmWidth, height = info.bmHeight;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ oldSource = SelectObject(source, bitmap);
  if (zoom == 100) {
    BitBlt(dc, origin.x, origin.y, width, height, source, 0, 0, SRCCOPY);
  } else {
    // The pixels as 24-bit rows with their frame cleared to white.
    BITMAPINFO format{};
    // A negative height asks for top-down rows, so buffer row 0 is the top of the picture; at 24
    // bits no color table is needed.
    format.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // DIB rows are padded to a multiple of 4 bytes, so a width of 5 pixels needs 15 bytes, rounded
    // up to 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    std::vector<BYTE> pixels(stride * static_cast<std::size_t>(height));
    GetDIBits(source, bitmap, 0, static_cast<UINT>(height), pixels.data(), &format, DIB_RGB_COLORS);
    for (int y = 0; y < height; ++y) {
      BYTE* row = pixels.data() + stride * static_cast<std::size_t>(y);
      // The top 3 rows, the bottom 2 rows and each other row's first and last pixel become white,
      // so the bitmap's own frame is not stretched with the picture.
      if (y < 3 || y >= height - 2) {
        std::memset(row, 0xFF, static_cast<std::size_t>(width) * 3);
      } else if (width > 0) {
        std::memset(row, 0xFF, 3);
        std::memset(row + (width - 1) * 3, 0xFF, 3);
      }
    }
    HDC area = CreateCompatibleDC(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldArea = SelectObject(area, canvas);
    // The canvas starts white, so below zoom 100 the area the picture leaves uncovered stays
    // white. For example a 100x80 bitmap at zoom 50 fills only the top-left 50x40. Above 100 the
    // stretched picture is clipped to the canvas.
    PatBlt(area, 0, 0, width, height, WHITENESS);
    SetStretchBltMode(area, COLORONCOLOR);
    StretchDIBits(area, 0, 0, width * zoom / 100, height * zoom / 100, 0, 0, width, height, pixels.data(), &format,
                  DIB_RGB_COLORS, SRCCOPY);
    // A hollow black rectangle over the full size draws the outline that the whitened frame
    // removed; the old pen and brush are put back before the copy out.
    HGDIOBJ oldBrush = SelectObject(area, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(area, GetStockObject(BLACK_PEN));
    Rectangle(area, 0, 0, width, height);
    SelectObject(area, oldPen);
    SelectObject(area, oldBrush);
    BitBlt(dc, origin.x, origin.y, width, height, area, 0, 0, SRCCOPY);
    // The canvas is taken out of the DC before it is deleted, since GDI does not delete a bitmap
    // still selected into a DC.
    SelectObject(area, oldArea);
    DeleteObject(canvas);
    DeleteDC(area);
  }
  SelectObject(source, oldSource);
  DeleteDC(source);
}

}  // namespace korla::ui
