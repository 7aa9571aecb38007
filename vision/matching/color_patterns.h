// The options with which colour templates are learned and matched, and the ignored colour spectra of
// the learning options.
#pragma once

#include "framework/automation/face.h"
#include "hvvision/analysis.h"
#include "hvvision/matching.h"
#include "vision/core/parameters/parameters.h"
#include "vision/matching/patterns.h"

// Explicit specialisations have to be declared before any use that would instantiate the general
// template, so code that makes these records needs these declarations first.
template <>
const RecordLayout& LayoutOf<Priv_Array2DWrapper>();
template <>
const RecordLayout& LayoutOf<Priv_LearnColorPatternOptions>();
template <>
const RecordLayout& LayoutOf<Priv_MatchColorPatternOptions>();

// Rows of colour spectra; on its own it owns an empty array, as a child it views its parent's.
class CRkTavoIgnoreColorSpectra : public CRkTavoObject<Priv_Array2DWrapper, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoIgnoreColorSpectra)
  public:
    ~CRkTavoIgnoreColorSpectra() override;
    void AttachData(Priv_Array2DWrapper* wrapper) override;
    void AddColorInformation(const Priv_ColorInformation& information);
    void Empty();

  private:
    void DisposeOwn();
};

class CRkTavoLearnColorPatternOptions : public CRkTavoObject<Priv_LearnColorPatternOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoLearnColorPatternOptions)
  public:
    CRkTavoLearnColorPatternOptions();
    ~CRkTavoLearnColorPatternOptions() override;
    // The pointer is borrowed: no reference is added here, and the options object gives up its own
    // when it is destroyed.
    CRkTavoIgnoreColorSpectra* Spectra() const { return m_spectra; }

  private:
    // Holds one reference from construction to destruction; the child views ignoreSpectra inside
    // this object's record.
    CRkTavoIgnoreColorSpectra* m_spectra;
};

class CRkTavoMatchColorPatternOptions : public CRkTavoObject<Priv_MatchColorPatternOptions, CRkObject> {
    RK_DECLARE_CLASS(CRkTavoMatchColorPatternOptions)
  public:
    CRkTavoMatchColorPatternOptions();
    ~CRkTavoMatchColorPatternOptions() override;
    CRkTavoRanges* Ranges() const { return m_ranges; }

  private:
    // Holds one reference, like m_spectra; the collection works on the array in the record's
    // angleRanges.
    CRkTavoRanges* m_ranges;
};

class COleRkTavoIgnoreColorSpectra : public COleDisp {
    RK_DECLARE_CLASS(COleRkTavoIgnoreColorSpectra)
  public:
    // The cast is unchecked and relies on this face being paired with a CRkTavoIgnoreColorSpectra,
    // as GetIgnoreColorSpectra does.
    CRkTavoIgnoreColorSpectra& Model() { return *static_cast<CRkTavoIgnoreColorSpectra*>(GetObject(TRUE)); }
    void AddColorInformation(IDispatch* information);
    void Empty() { Model().Empty(); }
};

class COleRkTavoLearnColorPatternOptions : public COleRkTavoOptionsFace<CRkTavoLearnColorPatternOptions> {
    RK_DECLARE_CLASS(COleRkTavoLearnColorPatternOptions)
  public:
    IDispatch* GetIgnoreColorSpectra();
};

class COleRkTavoMatchColorPatternOptions : public COleRkTavoOptionsFace<CRkTavoMatchColorPatternOptions> {
    RK_DECLARE_CLASS(COleRkTavoMatchColorPatternOptions)
  public:
    // The face stands for the collection the options hold, not for a copy, so ranges edited
    // through it belong to these options.
    IDispatch* GetRotationAngleRanges() { return COleRkTavoRanges::FindOrCreate(nullptr, Model().Ranges(), nullptr); }
};
