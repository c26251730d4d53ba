// Stored files the tests compare with, byte for byte.
#pragma once

#include <string>

namespace korla::ui {

// The file after a reset that adds all four sections.
inline const std::string kFreshCfgFile =
    "<object:cfgobj,type:null,len:0,childobjs:2>\n"
    "<object:version,type:string,len:6,childobjs:0>1.001" +
    std::string(1, '\0') +
    "<endobj>\n"
    "<object:UIParam,type:null,len:0,childobjs:4>\n"
    "<object:savesetting,type:null,len:0,childobjs:0>\n<endobj>\n"
    "<object:cursetting,type:null,len:0,childobjs:0>\n<endobj>\n"
    "<object:cuspapersetting,type:null,len:0,childobjs:0>\n<endobj>\n"
    "<object:watermarksetting,type:null,len:0,childobjs:0>\n<endobj>\n"
    "<endobj>\n"
    "<endobj>\n";

}  // namespace korla::ui
