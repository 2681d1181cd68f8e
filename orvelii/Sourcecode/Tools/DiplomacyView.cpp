/*
 * Keeps the state behind a diplomacy panel for two chosen dynasties: the lists to choose from, the
 * two selections, the marked state of each row and the favour texts. Open has to come first, as it
 * fills the lists that the selections index. Click writes to the dynasties and then calls Refresh,
 * which reads the result back into the cached marks and texts that the getters return. Dynasties
 * are held by ID and looked up at each use, so no pointer to one is kept between calls.
 */
#include "orvelii/DiplomacyView.h"

#include <cstdio>

#include "orvelgameobjects/Dynasty.h"
#include "orvelgameobjects/OrvelWorld.h"

namespace yarvo::orvelii {

using orvelgameobjects::cl_Dynasty;
using orvelgameobjects::en_DiplomaticState;

void cl_DiplomacyView::Open() {
  m_DynastyIDs.clear();
  m_Names.clear();
  if (kernel::cl_CoreNode* dynasties = m_World.GetDynastyNode()) {
    for (int i = 0; i < dynasties->GetChildCnt(); ++i) {
      auto* dynasty = yarvo::DynamicCast<cl_Dynasty>(dynasties->GetChildAt(i));
      // A child that is no dynasty is skipped in both lists, so an index means the same dynasty in
      // each but need not equal the child's position in the node.
      if (!dynasty) continue;
      m_DynastyIDs.push_back(dynasty->GetID());
      char const* name = dynasty->GetName(true);
      m_Names.emplace_back(name ? name : "");
    }
  }
  int const count = static_cast<int>(m_DynastyIDs.size());
  // -1 means no choice. With a single dynasty A is 0 and B is -1, and Refresh then has no pair to
  // read.
  m_SelectedA = count > 0 ? 0 : -1;
  m_SelectedB = count > 1 ? 1 : -1;
  Refresh();
}

cl_Dynasty* cl_DiplomacyView::DynastyAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_DynastyIDs.size())) return nullptr;
  return m_World.GetDynastyByID(m_DynastyIDs[static_cast<size_t>(index)]);
}

void cl_DiplomacyView::Refresh() {
  cl_Dynasty* a = DynastyAt(m_SelectedA);
  cl_Dynasty* b = DynastyAt(m_SelectedB);
  // Without a full pair the earlier marks and texts stay as they were.
  if (!a || !b) return;
  m_Marked[EN_ROW_OFFER_A] = a->GetDiplomaticOffer(b->GetID());
  m_Marked[EN_ROW_OFFER_B] = b->GetDiplomaticOffer(a->GetID());
  m_Marked[EN_ROW_STATE] = b->GetDiplomaticState(a->GetID());
  char text[64];
  std::snprintf(text, sizeof(text), "Favor: %d", a->GetFavor(b));
  m_FavorLabels[0] = text;
  std::snprintf(text, sizeof(text), "Favor: %d", b->GetFavor(a));
  m_FavorLabels[1] = text;
}

void cl_DiplomacyView::SelectA(int index) { m_SelectedA = index; }

void cl_DiplomacyView::SelectB(int index) {
  m_SelectedB = index;
  Refresh();
}

// The column number is cast straight to the state, so columns must follow the enum's values. False
// means only a row or column out of range; a valid click without two dynasties changes nothing and
// still returns true.
bool cl_DiplomacyView::Click(int row, int state) {
  if (row < 0 || row >= kRows || state < 0 || state >= kStates) return false;
  cl_Dynasty* a = DynastyAt(m_SelectedA);
  cl_Dynasty* b = DynastyAt(m_SelectedB);
  if (a && b) {
    auto const value = static_cast<en_DiplomaticState>(state);
    if (row == EN_ROW_OFFER_A) {
      a->OfferDiplomaticState(b, value);
    } else if (row == EN_ROW_OFFER_B) {
      b->OfferDiplomaticState(a, value);
    } else {
      // The two offer rows speak for one side each, while this row sets the state between the pair
      // without an offer.
      b->ForceDiplomaticState(a, value);
    }
  }
  Refresh();
  return true;
}

int cl_DiplomacyView::GetMarked(int row) const {
  // -1 equals no column, so a caller comparing it with a state marks nothing.
  return row >= 0 && row < kRows ? m_Marked[row] : -1;
}

std::string const& cl_DiplomacyView::GetFavorLabel(int which) const {
  return m_FavorLabels[which == 0 ? 0 : 1];
}

}  // namespace yarvo::orvelii
