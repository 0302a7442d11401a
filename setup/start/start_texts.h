/*
 * Gathers messages and labels as compile-time string views, so that the dialog, the pages, the
 * port check and the tests name a text instead of repeating it. CheckPorts returns such a view
 * directly and an empty one for "passed", so the port messages must not be empty. The Text helpers
 * convert by size, which keeps trailing blanks.
 */
#pragma once
// The texts START shows, as the installer reads them.

#include <string_view>

namespace setup::texts {

// Also the title by which CStartApp brings a running copy forward.
inline constexpr std::string_view kTitle = "Konto Głównego Administratora";
inline constexpr std::string_view kLoginTitle = "Orvane DVR SYSTEM";
inline constexpr std::string_view kBoardTab = "Ogólne ";
inline constexpr std::string_view kPortsTab = "Inne    ";
// The & makes A the menu shortcut and is not displayed.
inline constexpr std::string_view kAbout = "START 정보(&A)...";
inline constexpr std::string_view kDefaults = "Domyślne";

inline constexpr std::string_view kNoFolder = "the Halvane data read fail";
// Shown for a failed write of the accounts as well as of the keys.
inline constexpr std::string_view kWriteFailed = "Błąd zapisu !    ";
inline constexpr std::string_view kSaved = "Zapisano pomyślnie !  ";
inline constexpr std::string_view kNoAccount = "Proszę podać Użytkownika i Hasło !         ";

inline constexpr std::string_view kEmptyName = "Wprowadź Użytkownika  !";
inline constexpr std::string_view kEmptyPassword = "Wprowadź Hasło !       ";
inline constexpr std::string_view kNameTooLong =
    "Nazwa Użytkownika jest ograniczona do 10 znaków       ";
inline constexpr std::string_view kPasswordTooLong = "Hasło jest ograniczone do 10 znaków";
inline constexpr std::string_view kConfirmDiffers = "Hasło nieprawdziwe !      ";
// A name the user store cannot hold, and a password its scramble key would
// break into the record's separators.
inline constexpr std::string_view kNameCharacters =
    "Nazwa Użytkownika nie może zawierać przecinka, spacji ani ukośnika !";
inline constexpr std::string_view kPasswordCharacters = "Hasło zawiera niedozwolony znak !";

inline constexpr std::string_view kLoginEmptyName = "Wprowadź Użytkownika !";
inline constexpr std::string_view kLoginEmptyPassword = "wprowadź Hasło !      ";
// The tests expect this text even for the visitor's correct password, so it does not tell a wrong
// password from missing rights.
inline constexpr std::string_view kLoginFailed = "Błąd Autoryzacji !   ";

// The limits repeat those in PortNumber, and the numbers in kPortReserved repeat kReservedFourth
// and kReservedSixth; change them together.
inline constexpr std::string_view kPortRange = "Podaj numer z zakresu 1024 ~ 65535                       ";
inline constexpr std::string_view kPortRepeated = "Numery portów się powtarzają!";
inline constexpr std::string_view kPortReserved = "Porty 3005 i 4000 zastrzeżone!";

// Both on/off lists of the ports page use these two texts, in opposite order.
inline constexpr std::string_view kOff = "WYŁ";
inline constexpr std::string_view kOn = "WŁ";

}  // namespace setup::texts
