#include "app/application_door.h"

#include "app/application_file.h"
#include "app/category_menu.h"
#include "app/category_page.h"
#include "app/closing_screens.h"
#include "app/file_name_prompt.h"

namespace app {

void RunApplicationDoor(platform::Machine& machine) {
  doorkit::DoorKit kit(machine);
  ApplicationForm form;
  // Neither the menu nor the pages show the text cursor, and nothing here
  // turns it on again.
  machine.screen().SetCursorVisible(false);

  while (std::optional<Category> category = RunCategoryMenu(machine)) {
    RunCategoryPage(kit, *category, form);
  }

  const Text name = FileNamePrompt(kit);
  if (name.empty()) ShowAbortScreen(machine);
  WriteApplicationFile(machine.files(), name, form);
  ShowClosingInstructions(machine, SubmissionAddress());
}

}  // namespace app
