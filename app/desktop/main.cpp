// kinfold: the desktop. Command-line arguments are accepted and have no effect.
#include <sys/wait.h>

#include "app/desktop/main_app.h"

int main(int, char**) {
  VMainApp app;
  return app.exec();
}
