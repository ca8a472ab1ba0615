// Internet Explorer favourites of a previous-version backup: every stored
// favourite goes back below this computer's favourites folder.
#pragma once
#include "CDataBase.h"

namespace extractor {

class CDataFav : public CDataBase
{
public:
    CDataFav();
    int Initialize() override;
    int FillRestoreData();
    int R_StartRestore() override;
    // The "Favorites" user shell folder, expanded; empty when unknown.
    void GetFavoritesFolder();

    CString m_strFavoritesFolder;
};

}  // namespace extractor
