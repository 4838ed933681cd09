// Everything the program's logic uses of the platform layer.
#pragma once

#include "platform/Classes.h"
#include "platform/ComCtrls.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Grids.h"
#include "platform/Menus.h"
#include "platform/Prompter.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"
#include "platform/Types.h"
#include "platform/Windows.h"
