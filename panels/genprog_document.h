#pragma once
// The document of "GenProg": the two frame stores its engine unit writes
// (the clone's latest answer and the reference), and a population of 100
// parameter sets of the clone (the module wired to "Clone") on a 10 x 10
// torus. After each clone run it scores the run (the negative mean
// absolute difference of the two stores; 0 is a perfect match), breeds a
// new candidate from the best of a 3 x 3 window and a partner of the 5 x 5
// area around it in place of the window's worst, writes the candidate
// into the clone's parameters and sends message 3 so the unit plays the
// next run. "<STOP>" on the panel stops the search.
//
// On the panel (128 x 100) it shows the population coloured by score, a
// capture or the difference of the two ("<NEXT>" steps through them), the
// selected band's course (a click left of the labels picks the band) and
// the progress bar.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/gene_array.h"
#include "modules/dsp/ug_genprog.h"
#include "panels/self_drawing.h"

class generic_parameter;

class Ctl_GenProg : public Ctl_SelfDrawing {
    KV_DECLARE_SERIAL(Ctl_GenProg)
public:
    static constexpr int kPopulation = 100;
    static constexpr int kColumns = 10;
    enum display_mode : int32_t { DISPLAY_POPULATION = 0, DISPLAY_CURRENT = 1, DISPLAY_REFERENCE = 2, DISPLAY_ERROR = 3 };

    explicit Ctl_GenProg(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_GenProg(type); }

    // Without a module wired to "Clone": a message and no engine object.
    // Otherwise the unit writes into this document's stores and, unless
    // "Mode" is Compare, a new population is set up.
    ug_base* CreateEngineObject() override;
    // After each finished clone run: Evaluate (once per run), then repaint.
    void Refresh() override;

    void SetupPopulation();
    // Scores the candidate just tested, prepares the next and sends
    // message 3 to the unit and its clones.
    void Evaluate();
    void SelectNext();
    // The score of the current capture against the reference.
    float Error() const;
    // A click on the panel box (x <= 90 selects a band; "<NEXT>" the next
    // display mode; "<STOP>" stops the search).
    void OnClick(int x, int y);
    void LButtonDown(CWnd*, uint32_t, int32_t x, int32_t y) override { OnClick(x, y); }
    void Paint(CWnd* window, CDC& dc) override;
    KvSize GetSize() override { return {128, 100}; }
    // The colour class 0..99 of a score.
    static int ScoreClass(float score);

    float* current_frames() { return current_.data(); }
    float* reference_frames() { return reference_.data(); }
    CUG* target() const { return target_; }
    const std::vector<generic_parameter*>& parameters() const { return parameters_; }
    const std::vector<std::unique_ptr<gp_array>>& genes() const { return genes_; }
    const std::vector<float>& scores() const { return scores_; }
    int32_t current_individual() const { return current_individual_; }
    int32_t evaluation_count() const { return evaluation_count_; }
    int32_t display_mode() const { return display_mode_; }
    int32_t selected_band() const { return selected_band_; }
    bool stop_requested() const { return stop_request_ != 0; }
    // The colour of a score class 0..99 (0x00BBGGRR).
    uint32_t colour(int i) const { return colours_[static_cast<size_t>(i)]; }
    void set_cursor(int32_t column, int32_t row) {
        cursor_column_ = column;
        cursor_row_ = row;
    }

private:
    void paint_population(CDC& dc);
    void paint_frames(CDC& dc);
    int32_t rows() const { return population_ / kColumns; }

    std::vector<float> current_ = std::vector<float>(ug_genprog::kFrameStore, 0.0f);
    std::vector<float> reference_ = std::vector<float>(ug_genprog::kFrameStore, 0.0f);
    float progress_ = 0.0f;
    int32_t display_mode_ = DISPLAY_CURRENT;
    CUG* target_ = nullptr;
    std::vector<generic_parameter*> parameters_;
    std::vector<std::unique_ptr<gp_array>> genes_;
    int32_t population_ = kPopulation;
    std::vector<int32_t> ranking_;
    std::vector<float> scores_;
    int32_t current_individual_ = 0;
    int32_t evaluation_count_ = 0;
    std::array<uint32_t, 100> colours_{};
    uint8_t stop_request_ = 0;
    int32_t selected_band_ = 128;
    int32_t cursor_column_ = 0;
    int32_t cursor_row_ = 0;
    uint32_t evaluated_runs_ = 0;
};
