#include "driver/scene_error.h"

#include <cstdio>

#include "base/msgbox.h"

int ReportSceneError(const XmlError& error) {
    switch (error.kind) {
        case XML_CONTENT_ERROR:
            // The box text has a fixed form whose subject may be empty; this
            // line names the description that stopped the program.
            if (error.file[0])
                printf("XML: error in the scene description %s; the program ends\n", error.file);
            ShowMessageBox(error.text, "Error in XML");
            fflush(stdout);
            return kSceneErrorStatus;
        case XML_ZFILE_NO_NAME:
            ShowMessageBox(error.text, "");
            return kContentErrorStatus;
        case XML_ZFILE_NOT_OPENED:
            fprintf(stderr, "%s\n", error.text);
            fflush(stderr);
            return kContentErrorStatus;
        default:
            return 0;
    }
}
