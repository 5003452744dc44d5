// Tests that work on the test thread's own registration chain start each
// test from an empty chain and give the old one back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "faults/fault_frame.h"
#include "faults/fault_handlers.h"
#include "faults/registration_chain.h"

class ChainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        savedHead = *RegistrationChainHead();
        savedFrame = InstalledFaultFrame;
        *RegistrationChainHead() = EXCEPTION_CHAIN_END;
        InstalledFaultFrame = nullptr;
    }
    void TearDown() override {
        *RegistrationChainHead() = savedHead;
        InstalledFaultFrame = savedFrame;
    }

    // The chain from its head, without the end marker.
    static std::vector<EXCEPTION_REGISTRATION_RECORD*> Chain() {
        std::vector<EXCEPTION_REGISTRATION_RECORD*> links;
        for (EXCEPTION_REGISTRATION_RECORD* link = *RegistrationChainHead();
             link != EXCEPTION_CHAIN_END && links.size() < 16; link = link->Next) {
            links.push_back(link);
        }
        return links;
    }

    // Links registration at the head, as a routine of the program would.
    static void Push(EXCEPTION_REGISTRATION_RECORD* registration, PEXCEPTION_ROUTINE handler) {
        registration->Next = *RegistrationChainHead();
        registration->Handler = handler;
        *RegistrationChainHead() = registration;
    }

  private:
    EXCEPTION_REGISTRATION_RECORD* savedHead = nullptr;
    FaultFrame* savedFrame = nullptr;
};
