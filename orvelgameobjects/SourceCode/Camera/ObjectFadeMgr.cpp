/*
 * Fades 3D objects out and back in by rewriting their materials, so that a model can turn
 * see-through and later get its old look back. A round is ResetTouched, then FadeObject for
 * whatever must be faded, then Update. Update moves each entry through its states; an entry not
 * touched in the round turns to fading in, unless it is held. ApplyAlpha turns an alpha into
 * material changes through the four translators, and the switches recorded by the store translator
 * are what the opaque translator puts back.
 */
#include "orvelgameobjects/ObjectFadeMgr.h"

#include <algorithm>
#include <cstring>

#include "drawcore/Object3D.h"

namespace yarvo::orvelgameobjects {

YARVO_IMPLEMENT_CLASS(cl_ObjectFadeMgr, cl_RootRef, 0)
YARVO_IMPLEMENT_CLASS(cl_ObjectStoreAlphaTranslator, drawcore::i_MaterialTranslatorCB, 0)
YARVO_IMPLEMENT_CLASS(cl_ObjectMakeAlphaTranslator, drawcore::i_MaterialTranslatorCB, 0)
YARVO_IMPLEMENT_CLASS(cl_ObjectSetAlphaTranslator, drawcore::i_MaterialTranslatorCB, 0)
YARVO_IMPLEMENT_CLASS(cl_ObjectMakeOpaqueTranslator, drawcore::i_MaterialTranslatorCB, 0)

namespace {

constexpr char kAlphaValue[] = "_AlphaVal";
constexpr char kAlphaStored[] = "__AlphaStored";
constexpr char kNoPick[] = "NoPick";
// A glow material would light up the transparent model: it vanishes while the model is faded.
constexpr char kGlowMaterial[] = "BUILDING_GLOW";
// At or above this alpha an object counts as opaque.
constexpr float kOpaque = 0.999f;
// A new fade shorter than this releases a held object.
constexpr float kReleaseDuration = 0.0000001f;
// The duration an object held faded keeps.
constexpr float kHeldDuration = 0.01f;

// The bits under which "_AlphaVal" records the three switches, in switch order.
enum en_AlphaBit : int { EN_BIT_FIRST = 1, EN_BIT_SECOND = 2, EN_BIT_THIRD = 4 };

bool IsGlow(drawcore::i_TranslatedMaterial* material) {
  char const* name = material->GetMaterialName();
  return name && std::strcmp(name, kGlowMaterial) == 0;
}

// Runs the translator over the object's materials; the translation happens during the call.
void Translate(drawcore::i_Object3D& object, drawcore::i_MaterialTranslatorCB& translator) {
  object.GetInterface(&drawcore::i_MaterialTranslator::m_cs, &translator);
}

}  // namespace

// ---- translators ----

bool cl_ObjectStoreAlphaTranslator::Translate(drawcore::i_TranslatedMaterial* material) {
  if (!material) return true;
  // First and third switch on gives 1 + 4 = 5; cl_ObjectMakeOpaqueTranslator reads the same bits
  // back, so both must use the same assignment.
  int const bits = (material->GetFeature1() ? EN_BIT_FIRST : 0) |
                   (material->GetFeature2() ? EN_BIT_SECOND : 0) |
                   (material->GetFeature3() ? EN_BIT_THIRD : 0);
  material->SetNamedValue(kAlphaValue, bits);
  return true;
}

bool cl_ObjectMakeAlphaTranslator::Translate(drawcore::i_TranslatedMaterial* material) {
  if (!material) return true;
  material->SetFeature2(0);
  material->SetFeature1(1);
  material->SetAlpha(m_fAlpha);
  // This must follow the general SetAlpha, since it replaces the fade's alpha by 0 for the glow.
  if (IsGlow(material)) {
    material->SetFeature3(1);
    material->SetAlpha(0.0f);
  }
  return true;
}

bool cl_ObjectSetAlphaTranslator::Translate(drawcore::i_TranslatedMaterial* material) {
  if (!material) return true;
  material->SetAlpha(IsGlow(material) ? 0.0f : m_fAlpha);
  return true;
}

bool cl_ObjectMakeOpaqueTranslator::Translate(drawcore::i_TranslatedMaterial* material) {
  if (!material) return true;
  int bits = 0;
  material->GetNamedValue(kAlphaValue, bits);
  bits &= 0xff;
  material->SetAlpha(1.0f);
  material->SetFeature2((bits & EN_BIT_SECOND) ? 1 : 0);
  material->SetFeature1((bits & EN_BIT_FIRST) ? 1 : 0);
  material->SetFeature3((bits & EN_BIT_THIRD) ? 1 : 0);
  return true;
}

// ---- the manager ----

cl_ObjectFadeMgr::~cl_ObjectFadeMgr() { RemoveAll(); }

cl_ObjectFadeMgr::st_FadeEntry const* cl_ObjectFadeMgr::FindEntry(
    drawcore::i_Object3D const* object) const {
  // An entry whose object has gone holds null too, so a null argument would otherwise match it.
  if (!object) return nullptr;
  for (auto const& entry : m_Entries) {
    if (entry && entry->m_Object.Get() == object) return entry.get();
  }
  return nullptr;
}

int cl_ObjectFadeMgr::GetEntryCount() const {
  // Emptied slots stay in the vector, so its size is not the number of fades.
  return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(),
                                        [](auto const& e) { return e != nullptr; }));
}

void cl_ObjectFadeMgr::FadeObject(drawcore::i_Object3D* object, float duration) {
  if (!object) return;
  if (auto* found = const_cast<st_FadeEntry*>(FindEntry(object))) {
    if (found->m_iState == EN_FADED || found->m_iState == EN_FADE_IN) {
      found->m_iState = EN_FADE_OUT;
      // The fade-out continues from the alpha the fade-in had reached.
      found->m_fElapsed = found->m_fDuration > 0.001f
                              ? (1.0f - found->m_fElapsed / found->m_fDuration) * duration
                              : 0.0f;
      found->m_fDuration = duration;
      if (duration <= kReleaseDuration) found->m_bHold = false;
    }
    found->m_bTouched = true;
    return;
  }
  auto entry = std::make_unique<st_FadeEntry>();
  entry->m_Object = object;
  entry->m_fDuration = duration;
  entry->m_bTouched = true;
  // A negative duration carries an alpha instead of a time: -0.3 applies alpha 0.3 at once,
  // without a fade-out, and holds the object until a release.
  if (duration < 0.0f) {
    entry->m_bHold = true;
    entry->m_iState = EN_FADED;
    entry->m_fDuration = kHeldDuration;
    ApplyAlpha(*entry, -duration);
  }
  auto const empty = std::find(m_Entries.begin(), m_Entries.end(), nullptr);
  if (empty != m_Entries.end()) {
    *empty = std::move(entry);
  } else {
    m_Entries.push_back(std::move(entry));
  }
}

void cl_ObjectFadeMgr::ResetTouched() {
  for (auto& entry : m_Entries) {
    if (entry) entry->m_bTouched = false;
  }
}

// The slot is emptied, not erased, so the indices in Update's loop stay valid; FadeObject fills
// the gap later.
void cl_ObjectFadeMgr::DeleteEntry(std::size_t slot) { m_Entries[slot].reset(); }

void cl_ObjectFadeMgr::Update(float elapsed) {
  for (std::size_t slot = 0; slot < m_Entries.size(); ++slot) {
    st_FadeEntry* entry = m_Entries[slot].get();
    if (!entry) continue;
    // The object went away during its fade: there are no materials left to restore.
    if (!entry->m_Object) {
      DeleteEntry(slot);
      continue;
    }
    if (!entry->m_bTouched) {
      if (entry->m_iState == EN_FADED) entry->m_fElapsed = 0.0f;
      // Leaving the fade-out keeps its elapsed time: the fade-in starts from the alpha reached.
      if (!entry->m_bHold && (entry->m_iState == EN_FADE_OUT || entry->m_iState == EN_FADED))
        entry->m_iState = EN_FADE_IN;
    }
    entry->m_fElapsed += elapsed;
    switch (entry->m_iState) {
      case EN_FADE_OUT: {
        float alpha = std::max(0.0f, 1.0f - entry->m_fElapsed / entry->m_fDuration);
        if (entry->m_fElapsed > entry->m_fDuration) {
          alpha = 0.0f;
          entry->m_iState = EN_FADED;
          entry->m_fElapsed = 0.0f;
        }
        ApplyAlpha(*entry, alpha);
        break;
      }
      case EN_FADED:
        ApplyAlpha(*entry, kHeldAlpha);
        break;
      case EN_FADE_IN:
        // At the end of the fade-in alpha is 1, which restores the materials; only after that may
        // the entry go, as nothing else remembers that the object was transparent.
        ApplyAlpha(*entry, std::min(1.0f, entry->m_fElapsed / entry->m_fDuration));
        if (entry->m_fElapsed > entry->m_fDuration) DeleteEntry(slot);
        break;
      default:
        break;
    }
  }
}

void cl_ObjectFadeMgr::ApplyAlpha(st_FadeEntry& entry, float alpha) {
  drawcore::i_Object3D* object = entry.m_Object.Get();
  if (!object) return;
  // Even a finished fade-out stops at kMinAlpha, so alpha 0 from Update never reaches an ordinary
  // material.
  alpha = std::max(alpha, kMinAlpha);
  if (alpha < kOpaque) {
    if (entry.m_bTransparent) {
      cl_SmartPointer<cl_ObjectSetAlphaTranslator> translator = new cl_ObjectSetAlphaTranslator();
      translator->SetAlpha(alpha);
      Translate(*object, *translator);
      return;
    }
    // The switches are recorded once per object, before the first change.
    int stored = 0;
    // The mark sits on the object and outlives the entry. A later fade with a new entry therefore
    // keeps the first record.
    if (!object->GetValueInt(kAlphaStored, stored)) {
      cl_SmartPointer<cl_ObjectStoreAlphaTranslator> store = new cl_ObjectStoreAlphaTranslator();
      Translate(*object, *store);
      object->SetValueInt(kAlphaStored, 1);
    }
    cl_SmartPointer<cl_ObjectMakeAlphaTranslator> translator = new cl_ObjectMakeAlphaTranslator();
    translator->SetAlpha(alpha);
    Translate(*object, *translator);
    entry.m_bTransparent = true;
    // A faded object is marked so that picking can pass it by; a held one keeps its mark as it
    // was.
    if (!entry.m_bHold) object->SetValueInt(kNoPick, 1);
    return;
  }
  if (!entry.m_bTransparent) return;
  cl_SmartPointer<cl_ObjectMakeOpaqueTranslator> translator = new cl_ObjectMakeOpaqueTranslator();
  Translate(*object, *translator);
  entry.m_bTransparent = false;
  if (!entry.m_bHold) object->SetValueInt(kNoPick, 0);
}

void cl_ObjectFadeMgr::RemoveAll() {
  for (auto& entry : m_Entries) {
    if (!entry) continue;
    // Alpha 1 puts the materials back before the entry is dropped. The destructor relies on this,
    // or objects would stay transparent after the manager has gone.
    ApplyAlpha(*entry, 1.0f);
    entry->m_Object = nullptr;
    entry.reset();
  }
  m_Entries.clear();
}

}  // namespace yarvo::orvelgameobjects
