// The program as Trevasc.cpp starts it, without its message loop: the test is the loop. Shared by
// the behaviour tests and the fault tests.
#pragma once

#include "driver.h"

#include "forms/Unit1.h"
#include "forms/Unit2.h"
#include "vcl/application.h"

#include <gtest/gtest.h>

#include <memory>

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = behaviour::makeDriver();
        driver->switchRegionalSettings("C");
        vcl::Application = &application;
        vcl::Application->SetMainFormOnTaskBar(true);
        vcl::Application->CreateForm(Frmmain);
        vcl::Application->CreateForm(FrmView);
        Frmmain->Show();
        driver->settle();
    }
    void TearDown() override
    {
        application.DestroyForms();
        vcl::Application = nullptr;
        Frmmain = nullptr;
        FrmView = nullptr;
        driver->switchRegionalSettings("C");
    }

    // A pixel of the overlay's image surface.
    vcl::TColor at(int x, int y) { return FrmView->Image1->Picture().Canvas().Pixel(x, y); }

    std::unique_ptr<behaviour::Driver> driver;
    vcl::TApplication application;
};
