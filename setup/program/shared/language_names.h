// The display names of the offered languages, by the user-interface language
// that reads them: one column per named user-interface language, the last
// for every other one.
#pragma once

#include <array>
#include <string_view>

namespace setup {

// The twelve user-interface languages with a column of their own, in column order; this order
// differs from kLanguageKeys, with Turkish before German. LanguageDisplayName uses the index found
// here, and a language not listed gets index 12, the last column.
inline constexpr std::array<std::u16string_view, 12> kDisplayColumns = {
    u"Simplified_Chinese", u"Traditional_Chinese", u"Turkish", u"German", u"English", u"Russian", u"Arabic", u"French", u"Italian", u"Spanish", u"Japanese", u"Swedish"};

// One offered language's row, found by exact key.
struct DisplayNames {
  std::u16string_view key;
  std::array<std::u16string_view, 13> names;  // by kDisplayColumns, then the last column
};

// One row per key of kLanguageKeys, each with thirteen cells. The English column repeats the key
// as written, so an English system shows "Simplified_Chinese" with its underscore. Cells are
// returned exactly as stored, and the tests pin several of them, such as "deutsch" in the German
// column, so changing a cell changes both the language lists and those tests. A new user-interface
// column needs a name in kDisplayColumns, both array sizes raised and a cell in every row before
// the last one.
inline constexpr std::array<DisplayNames, 14> kDisplayNames = {{
    {u"Simplified_Chinese", {u"中文（简体）", u"中文（簡體）", u"Çince (Basitleştirilmiş)", u"einfaches chinesisch", u"Simplified_Chinese", u"kитайский", u"الصينية المبسطة", u"Chinois simplifié", u"Cinese semplificato", u"Chino simplificado", u"中国語（簡体字）", u"Förenklad kinesiska", u"Forenklet kinesisk"}},
    {u"Traditional_Chinese", {u"中文（繁体）", u"中文（繁體）", u"Çince(Geleneksel)", u"Traditionelles Chinesisch", u"Traditional_Chinese", u"традиционный китайский", u"الصينية التقليدية", u"traditionnelle chinoise", u"Cinese tradizionale", u"chino tradicional", u"中国語（繁体字）", u"traditionell kinesiska", u"tradisjonell kinesisk"}},
    {u"German", {u"德语", u"德語", u"Almanca", u"deutsch", u"German", u"Немецкий язык", u"German", u"Allemand", u"Tedesco", u"Alemán", u"ドイツ語", u"Tyska", u"Tysk"}},
    {u"Turkish", {u"土耳其语", u"土耳其語", u"Türkçe", u"türkisch", u"Turkish", u"Турецкий язык", u"التركية", u"Turc", u"Turco", u"Turco", u"トルコ語", u"Turkiska", u"Tyrkisk"}},
    {u"English", {u"英文", u"英語", u"İngilizce", u"englisch", u"English", u"aнглийский", u"الإنجليزية", u"Anglais", u"Inglese", u"Inglés", u"英語", u"Engelska", u"Engelsk"}},
    {u"Russian", {u"俄文", u"俄語", u"Rusça", u"russisch", u"Russian", u"pусский", u"الروسية", u"Russe", u"Russo", u"Ruso", u"ロシア語", u"Ryska", u"Russisk"}},
    {u"Arabic", {u"阿拉伯文", u"阿拉伯語", u"Arapça", u"Arabisch", u"Arabic", u"Арабский язык", u"العربية", u"Arabe", u"Arabo", u"Árabe", u"アラビア語", u"Arabiska", u"Arabisk"}},
    {u"French", {u"法语", u"法語", u"Fransızca", u"französisch", u"French", u"Французский язык", u"فرنسي", u"Français", u"Francese", u"Francés", u"フランス語", u"Franska", u"Fransk"}},
    {u"Italian", {u"意大利语", u"意大利語", u"İtalyanca", u"italienisch", u"Italian", u"Итальянский язык", u"الإيطالي", u"Italien", u"Italliano", u"Italiano", u"イタリア語", u"Italienska", u"Italiensk"}},
    {u"Spanish", {u"西班牙语", u"西班牙語", u"İspanyolca", u"spanisch", u"Spanish", u"Испанский язык", u"اللغة الأسبانية", u"Espagnol", u"Spagnolo", u"Español", u"スペイン語", u"Spanska", u"Spansk"}},
    {u"Japanese", {u"日语", u"日語", u"Japonca", u"japanisch", u"Japanese", u"японский язык", u"اليابانية", u"Japonais", u"Giapponese", u"Japonés", u"日本語", u"Japanska", u"Japansk"}},
    {u"Swedish", {u"瑞典语", u"瑞典語", u"Swedish", u"schwedisch", u"Swedish", u"Шведский язык", u"اللغة السويدية", u"Suédois", u"Svedese", u"Sueco", u"スウェーデン語", u"Svenska", u"Svensk"}},
    {u"Norwegian", {u"挪威语", u"挪威語", u"Norwegian", u"norwegisch", u"Norwegian", u"Норвежский язык", u"النرويجية", u"Norvégien (Bokmål)", u"Norvegese", u"Noruego", u"ノルウェー語", u"Norska", u"Norsk"}},
    {u"Hebrew", {u"希伯来语", u"希伯來語", u"İbranice", u"גֶרמָנִיָת", u"Hebrew", u"иврит", u"العبرية", u"hébreu", u"ebraico", u"hebreo", u"ヘブライ語の", u"hebreiska", u"Hebrew"}},
}};

}  // namespace setup
