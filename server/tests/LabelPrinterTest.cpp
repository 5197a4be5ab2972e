// Label printing through the whole server: console-protocol clients ask for labels over the real transport, the
// label jobs run one after another on a simulated label printer on a pseudo-terminal, and the printer's recorded
// output is read back as labels.
#include "LabelPrinterSupport.h"
#include "server/core/LabelJobQueue.h"
#include "server/core/ServerSettings.h"
#include "server/links/labels/Code39.h"

namespace hgserver::testing {
namespace {

using Status = simpeers::LabelPrinterPeer::Status;

// Kinds are compared in order and in full, so an extra, missing or swapped command in a reset
// fails the comparison.
const std::vector<Kind> ResetCommands{Kind::Initialise, Kind::Mode, Kind::Density, Kind::StatusRequest};
// printedLabels gives a label at most one ESC @ after its form feed. Of FF, ESC @, ESC @, the
// first ESC @ closes this label and the second opens the reset of the next one, which is why both
// lists hold Initialise.
const std::vector<Kind> LabelEnding{Kind::FormFeed, Kind::Initialise};

// The order is forced step by step: a request goes out once the server has shown that it took the
// one before. Without these waits the two sessions could queue their labels either way round and
// the fixed form numbers below would not hold.
TEST_F(LabelPrinterTest, LabelsPrintInRequestOrderAndEachAnswerGoesToTheFormThatAsked)
{
    start();
    auto first = connect();
    auto second = connect();
    ASSERT_TRUE(first && second);
    // Each request is queued before the next one is sent: the sessions of the two clients run side by side.
    first->sendLabelRequest(11, "VOL001");
    // The first command at the printer shows that the job for VOL001 is running and so stands
    // ahead of whatever is queued later.
    ASSERT_TRUE(waitUntil([&] { return printer->commands().size() > 0; }));
    second->sendLabelRequest(21, "VOL002");
    // The running job still counts in the queue, so two means VOL001 at the printer and VOL002
    // waiting behind it.
    ASSERT_TRUE(waitUntil([] { return LabelJobQueue().size() == 2; }));
    first->sendLabelRequest(12, "VOL003");
    // Another request of the first client while its labels wait: it must not take their answers' tag.
    first->sendQNList(13);
    // Waiting for the third form feed first leaves the answers unread at the clients. labelAnswer
    // then takes them in the order they were sent and skips the reply to the QN list request,
    // whose record type differs.
    ASSERT_TRUE(printer->waitForLabels(3));

    const auto a1 = labelAnswer(*first);
    const auto a2 = labelAnswer(*first);
    const auto b1 = labelAnswer(*second);
    ASSERT_TRUE(a1 && a2 && b1);
    EXPECT_EQ(a1->formId, 11);
    EXPECT_EQ(a2->formId, 12);
    EXPECT_EQ(b1->formId, 21);
    for (const LabelAnswer& answer : {*a1, *a2, *b1}) {
        EXPECT_EQ(answer.length, sizeof(TPrnLabelStatusRec));
        EXPECT_EQ(answer.jobResult, 0);
        EXPECT_EQ(answer.errorInfo1, 0);
    }
    EXPECT_FALSE(labelAnswer(*first, Quiet)) << "one answer per label";
    EXPECT_FALSE(labelAnswer(*second, Quiet));
    // A job's closing log line can come after its answer, so the count is waited for and not read
    // once.
    EXPECT_TRUE(waitUntil([&] { return jobsEnded() == 3; }));
    EXPECT_TRUE(log.has(LogColor::Grey, "Label Printing thread ended on port COM7"));

    const auto labels = printedLabels(printer->commands());
    ASSERT_EQ(labels.size(), 3u);
    const char* texts[] = {"VOL001", "VOL002", "VOL003"};
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(labels[i].reset, ResetCommands);
        EXPECT_EQ(labels[i].ending, LabelEnding);
        const auto bands = decodeBands(labels[i].bandStream);
        ASSERT_TRUE(bands.has_value());
        ASSERT_EQ(bands->bands, 3) << "12 mm tape";
        // A band is 24 rows high, three bytes of eight dots for a column, so a band 400 columns
        // wide must carry 1200 data bytes.
        for (const size_t bytes : bands->dataBytesPerBand)
            EXPECT_EQ(bytes, 3u * static_cast<size_t>(bands->width));
        // The bars are read from the top of the printed area; the text begins right of them.
        const std::string barCode = "*" + std::string(texts[i]) + "*";
        const int barWidth = code39Width(barCode, 34);
        EXPECT_EQ(readCode39Row(bands->bitmap, 20, 0, barWidth), barCode);
        // The search starts at the column where the bars end, so the bars themselves cannot be
        // taken for text. With no ink to the right the result is -1, which fails the next check as
        // well.
        const int textInk = leftmostInk(bands->bitmap, 0, bands->bitmap.height(), barWidth);
        EXPECT_GE(textInk, barWidth + 15);
    }
}

// The cases share one printer whose recording keeps growing, so labels are counted from the number
// present before the request and the newest one is examined.
TEST_F(LabelPrinterTest, TapeWidthsGiveTheirBandsAndAnUnknownWidthIsABadTape)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    const struct
    {
        uint8_t tape;
        int bands;
    } cases[] = {{6, 2}, {9, 3}, {12, 3}, {18, 4}, {24, 6}};
    uint16_t formId = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tape) + " mm");
        // A status given with setStatus stands until it is replaced, unlike queueStatus, which
        // serves a single reply. The width set here is therefore what the reset of the coming job
        // reads.
        printer->setStatus(Status{0, 0, c.tape});
        const size_t before = printedLabels(printer->commands()).size();
        const auto answer = printOne(*client, ++formId, "IMG042");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->jobResult, 0);
        const auto labels = labelsPrinted(before + 1);
        ASSERT_EQ(labels.size(), before + 1);
        const auto bands = decodeBands(labels.back().bandStream);
        ASSERT_TRUE(bands.has_value());
        EXPECT_EQ(bands->bands, c.bands);
        // Six bands of 24 rows make 144 rows, while four bands end at row 96. Rows 96 to 143 must
        // therefore hold no ink, which leftmostInk reports as -1.
        if (c.tape == 24) {
            // A one-line text fills four bands at most; the rows past the bitmap print blank.
            EXPECT_EQ(leftmostInk(bands->bitmap, 96, 144), -1);
        }
    }

    printer->setStatus(Status{0, 0, 7});
    const size_t commandsBefore = printer->commands().size();
    const auto answer = printOne(*client, 200, "IMG042");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, LJR_BADTAPE);
    EXPECT_TRUE(log.has(LogColor::Yellow, "Unknown tape in label printer.  Printing terminated."));
    // The raw commands are needed here: printedLabels leaves out a label without a form feed, so a
    // reset followed by nothing would not show in its result.
    const auto commands = printer->commands();
    std::vector<Kind> after;
    for (size_t i = commandsBefore; i < commands.size(); ++i)
        after.push_back(commands[i].kind);
    EXPECT_EQ(after, ResetCommands) << "nothing is printed";
}

TEST_F(LabelPrinterTest, TheDetailedTraceShowsThePortSetUpAndThePacing)
{
    start();
    // The flag and the multiplier are set before the label is requested, because the job writes
    // the set-up trace when it opens its port. The 3 stored here comes back as WriteMultiplier in
    // the expected lines.
    ServerFlags.set(SF_DETAILEDDEBUG);
    ServerSettings().WriteTimeoutMultiplier.store(3);
    auto client = connect();
    ASSERT_TRUE(client);
    const auto answer = printOne(*client, 1, "VOL700");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, 0);
    const auto grey = log.texts(LogColor::Grey);
    const std::vector<std::string> setUp{" ",
                                         "Serial port 'COM7' (Label Printer - All QNs) configuration:",
                                         "   ReadIntervalTimeout = 1000",
                                         "   ReadMultiplier      = 2",
                                         "   ReadConstant        = 1000",
                                         "   WriteMultiplier     = 3",
                                         "   WriteConstant       = 1000",
                                         "   Baud rate           = 9600",
                                         " ",
                                         "Label Printer port initialized."};
    // The search wants the ten lines next to each other and in this order. Other grey lines may
    // stand before or after the block, but not inside it.
    EXPECT_NE(std::search(grey.begin(), grey.end(), setUp.begin(), setUp.end()), grey.end());
    EXPECT_TRUE(log.has(LogColor::Grey, "Out of RESETPRINTER"));
    EXPECT_TRUE(log.has(LogColor::Grey, "Generating label 'VOL700', please wait..."));
    // A pause after every 1001 paced bytes: the band headers and the data bytes.
    const auto bands = decodeBands(labelsPrinted(1).back().bandStream);
    ASSERT_TRUE(bands.has_value());
    // Three bands, each with 5 header bytes and 3 bytes a column; the CR LF between bands is left
    // out. At a width of 500 that is 3 * 1505 = 4515 bytes, and 4515 / 1001 gives 4 pauses. A
    // count restarted at each band would give 3, so the counter has to run on across bands.
    const auto pacedBytes = 3 * (5 + 3 * bands->width);
    const auto plain = log.texts(LogColor::Plain);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "Waitcount is 1001, sleeping for 0ms"), pacedBytes / 1001);
    EXPECT_TRUE(log.has(LogColor::Plain, "Label Printer Looping...loopcount is 2, bytecount is 0"));
    EXPECT_TRUE(log.has(LogColor::Plain, "Label Printer Looping...loopcount is 0, bytecount is 0"));
    EXPECT_TRUE(log.has(LogColor::Plain, "Label generation complete for label 'VOL700'"));
    EXPECT_TRUE(waitUntil([&] { return log.has(LogColor::Grey, "Label printer control task ended"); }));
}

TEST_F(LabelPrinterTest, ALabelTextIsReadOnlyFromWhatCameWithinItsField)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    // Four characters and no NUL: the record ends there.
    std::vector<std::byte> cut = buildLabelRequest(1, "ABCDEFG");
    // Cutting the record after ABCD leaves the text without its NUL and without EFG. The server
    // has to take the end of the record as the end of the text, giving the bar code *ABCD*.
    cut.resize(LABEL_TEXT_AT + 4);
    client->send(cut);
    ASSERT_TRUE(labelAnswer(*client));
    // A full field without a NUL.
    std::vector<std::byte> full = buildLabelRequest(2, "");
    // Filling up to the last byte of the record removes the NUL and the padding, so the length of
    // the field is all that ends the text.
    for (size_t at = LABEL_TEXT_AT; at < full.size(); ++at)
        full[at] = std::byte{'K'};
    client->send(full);
    ASSERT_TRUE(labelAnswer(*client));

    const auto labels = labelsPrinted(2);
    const char* expected[] = {"*ABCD*", "*KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK*"};
    for (size_t i = 0; i < 2; ++i) {
        const auto bands = decodeBands(labels[i].bandStream);
        ASSERT_TRUE(bands.has_value());
        EXPECT_EQ(readCode39Row(bands->bitmap, 20, 0, code39Width(expected[i], 34)), expected[i]);
    }
}

TEST_F(LabelPrinterTest, WithoutABarCodeFontTheLabelIsTheTextAlone)
{
    start();
    // After the start, whose defaults fill in empty values; every job reads it again.
    setLabelValue("BarCodeFont", "");
    auto client = connect();
    ASSERT_TRUE(client);
    // The column is the leftmost place where ink may begin, with six columns of play for the shape
    // of the first letter: on 12 mm tape the ink must start between columns 2 and 8.
    const struct
    {
        uint8_t tape;
        int column;
    } cases[] = {{6, 0}, {9, 1}, {12, 2}};
    size_t printed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tape) + " mm");
        printer->setStatus(Status{0, 0, c.tape});
        ASSERT_TRUE(printOne(*client, 5, "MEDIA"));
        // The recording is not cleared between cases, so the number to wait for is the running
        // total and the last label is the one just printed.
        const auto bands = decodeBands(labelsPrinted(++printed).back().bandStream);
        ASSERT_TRUE(bands.has_value());
        const int ink = leftmostInk(bands->bitmap, 0, bands->bitmap.height());
        EXPECT_GE(ink, c.column);
        EXPECT_LE(ink, c.column + 6);
        // The whole width is scanned, so a bar code left anywhere along that row would be read and
        // fail the check.
        EXPECT_TRUE(readCode39Row(bands->bitmap, 20, 0, bands->width).empty());
    }
}

TEST_F(LabelPrinterTest, TheCartridgeQuestionIsAskedOnlyWhenTheTapeDoesNotSuit)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);

    printer->setStatus(Status{0, 0, 24});
    // The answer is queued before the request, so the prompt finds it at once and the job does not
    // wait for the test.
    answerNext(PromptAnswer::No);
    auto answer = printOne(*client, 1, "OC1234");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, LJR_CANCELED);
    EXPECT_EQ(questions(), (std::vector<std::string>{"Volume label 'OC1234' is for a 12 inch cartridge.\n"
                                                     "A 24mm label will not fit on a 5.25 inch cartridge.\n"
                                                     "Continue printing anyway?"}));
    EXPECT_TRUE(log.has(LogColor::Yellow, "Printing of label 'OC1234' canceled by Operator."));
    // The reset did reach the printer, but without a form feed it does not count as a label.
    EXPECT_TRUE(printedLabels(printer->commands()).empty());

    printer->setStatus(Status{0, 0, 6});
    answerNext(PromptAnswer::Yes);
    answer = printOne(*client, 2, "OA1234");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, 0);
    ASSERT_EQ(questions().size(), 2u);
    EXPECT_EQ(questions()[1], "Volume label 'OA1234' is for a 12 inch cartridge.\n"
                              "Using a 6mm label on a 12 inch cartridge is not recommended.\n"
                              "Continue printing anyway?");

    // No answer is queued for these. If one of them did raise a question, the prompt would wait
    // for an answer, printOne would run into its time-out and the assertion on the answer would
    // fail.
    const struct
    {
        uint8_t tape;
        const char* text;
    } unasked[] = {{9, "OA0001"}, {6, "OE0001"}, {24, "OC"}, {24, "XY0001"}};
    for (const auto& c : unasked) {
        SCOPED_TRACE(c.text);
        printer->setStatus(Status{0, 0, c.tape});
        answer = printOne(*client, 3, c.text);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->jobResult, 0);
    }
    EXPECT_EQ(questions().size(), 2u);
    // Five labels are the one confirmed with Yes and the four printed without a question; the one
    // refused with No adds none.
    EXPECT_EQ(labelsPrinted(5).size(), 5u);
}

TEST_F(LabelPrinterTest, OutOfTapeAsksAndOkResetsThePrinterAgain)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    const std::string outOfTape = "Label Printer is out of tape.\nClick OK after replacing tape,\nor Cancel to stop "
                                  "printing.";

    // The queued status serves one reply. After Ok the printer is reset again and that second
    // request gets the standing status with usable tape, so the label can go on.
    printer->queueStatus(Status{0x01, 0, 12});
    answerNext(PromptAnswer::Ok);
    auto answer = printOne(*client, 7, "VOL100");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, 0);
    EXPECT_EQ(answer->errorInfo1, 0) << "the replaced tape's error is not reported for the printed label";
    EXPECT_EQ(questions(), std::vector<std::string>{outOfTape});
    EXPECT_TRUE(log.has(LogColor::Red, "No Tape in label printer"));
    const auto labels = labelsPrinted(1);
    ASSERT_EQ(labels.size(), 1u);
    // Both resets come before the first band, so they fall into the same label: eight commands,
    // the four of the reset twice over.
    std::vector<Kind> twoResets = ResetCommands;
    twoResets.insert(twoResets.end(), ResetCommands.begin(), ResetCommands.end());
    EXPECT_EQ(labels[0].reset, twoResets);

    // Width 0 reads as no tape, too; Cancel ends the label.
    printer->queueStatus(Status{0, 0, 0});
    answerNext(PromptAnswer::Cancel);
    answer = printOne(*client, 8, "VOL101");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, LJR_CANCELED);
    // The printer sent zero in both error bytes here. The 0x01 in the answer is set by the server
    // when it takes width 0 for missing tape, so the client sees the same code as for a reported
    // one.
    EXPECT_EQ(answer->errorInfo1, 0x01);
    EXPECT_EQ(questions().size(), 2u);
    EXPECT_EQ(printedLabels(printer->commands()).size(), 1u);
}

TEST_F(LabelPrinterTest, AsAServiceNoQuestionIsAskedAndTheLabelIsCancelled)
{
    start();
    ServerFlags.set(SF_SERVICE);
    auto client = connect();
    ASSERT_TRUE(client);

    // Error bit 0x02 must lead to the same out-of-tape handling as 0x01 in the test before. As it
    // is queued for one reply, the second label meets the standing status set below.
    printer->queueStatus(Status{0x02, 0, 12});
    auto answer = printOne(*client, 1, "VOL200");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, LJR_CANCELED);
    EXPECT_TRUE(log.has(LogColor::Yellow, "   because printer is out of tape."));

    printer->setStatus(Status{0, 0, 24});
    answer = printOne(*client, 2, "OC0002");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, LJR_CANCELED);
    EXPECT_TRUE(log.has(LogColor::Grey, "Label printing canceled - wrong size tape in printer."));
    EXPECT_TRUE(questions().empty());
    EXPECT_TRUE(printedLabels(printer->commands()).empty());
}

// Both requests are sent before the first has failed, so the second is already due when the first
// gives up. That shows a failed job leaves the queue and does not block it.
TEST_F(LabelPrinterTest, PrinterFailuresAnswerOnceAndTheQueueMovesOn)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);

    // One status request stays unanswered. The job gives up after labelResponseWait, 3 s in
    // labelTiming, well within the 20 s that labelAnswer allows.
    printer->queueSilence();
    client->sendLabelRequest(1, "VOL300");
    client->sendLabelRequest(2, "VOL301");
    auto answer = labelAnswer(*client);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->formId, 1);
    EXPECT_EQ(answer->jobResult, LJR_NOTREADY);
    EXPECT_TRUE(log.has(LogColor::Red, "Wait For response from Label Printer timed out."));
    EXPECT_TRUE(log.has(LogColor::Red, "Check printer for proper configuration and try again."));
    answer = labelAnswer(*client);
    ASSERT_TRUE(answer) << "the next job runs";
    EXPECT_EQ(answer->formId, 2);
    EXPECT_EQ(answer->jobResult, 0);
    EXPECT_FALSE(labelAnswer(*client, Quiet));

    // The tape width is a good 12 in both cases, so the error byte alone must stop the label. The
    // log line shows both bytes in hexadecimal, the second without a prefix: 0x0A appears as A.
    const struct
    {
        Status status;
        const char* line;
    } unknown[] = {
        {Status{0x04, 0, 12}, "Label printer unknown error (code in byte 1 = 0x4, byte 2 = 0)"},
        {Status{0, 0x0A, 12}, "Label printer unknown error (code in byte 1 = 0x0, byte 2 = A)"},
    };
    for (const auto& c : unknown) {
        SCOPED_TRACE(c.line);
        printer->queueStatus(c.status);
        answer = printOne(*client, 3, "VOL302");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->jobResult, LJR_BADTAPE) << "not reported as printed";
        EXPECT_EQ(answer->errorInfo1, c.status.errorInfo1);
        EXPECT_EQ(answer->errorInfo2, c.status.errorInfo2);
        EXPECT_TRUE(log.has(LogColor::Yellow, c.line));
    }
    EXPECT_EQ(labelsPrinted(1).size(), 1u);
}

TEST_F(LabelPrinterTest, TheNextJobKeepsTheEndOfALabelThePrinterHasNotReadYet)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    // The printer falls behind after the first band: the rest of a long label, more than the line buffers for its
    // reader, waits in the line while the job ends.
    printer->stallAfterNextBand();
    client->sendLabelRequest(1, "VOLUME0000000001");
    const auto first = labelAnswer(*client);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->jobResult, 0);
    // The first job has to be over while its bytes are still unread, so that the second one opens
    // the port with them waiting in the line.
    ASSERT_TRUE(waitUntil([&] { return jobsEnded() == 1; }));

    // The next job sets its port up before the printer reads on.
    client->sendLabelRequest(2, "VOLUME0000000002");
    // The count is two because the first job logged the same line. Reading resumes only after the
    // second set-up; if that set-up emptied the line, the rest of the first label would be lost
    // and its three bands would not decode.
    ASSERT_TRUE(waitUntil([&] {
        const auto lines = log.texts(LogColor::Grey);
        return std::count(lines.begin(), lines.end(), "Label Printer port initialized.") == 2;
    }));
    printer->setReading(true);
    const auto second = labelAnswer(*client);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->jobResult, 0);
    const auto labels = labelsPrinted(2);
    ASSERT_EQ(labels.size(), 2u);
    for (const auto& label : labels) {
        const auto bands = decodeBands(label.bandStream);
        ASSERT_TRUE(bands.has_value());
        EXPECT_EQ(bands->bands, 3);
    }
}

TEST_F(LabelPrinterTest, AGarbledReplyEndsTheLabelAndTheNextOnePrints)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    printer->queueSilence();
    client->sendLabelRequest(1, "VOL310");
    client->sendLabelRequest(2, "VOL311");
    // The raw bytes must arrive while the reset is waiting for its reply. Sent before the status
    // request, they would not stand in for the reply that queueSilence holds back.
    ASSERT_TRUE(printer->waitFor([](const auto& commands) {
        return std::any_of(commands.begin(), commands.end(),
                           [](const auto& command) { return command.kind == Kind::StatusRequest; });
    }));
    // Eight bytes are no status block: the reset ends with no tape width known.
    ASSERT_TRUE(printer->sendRaw(std::string("\x80\x20garble", 8)));
    auto answer = labelAnswer(*client);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->formId, 1);
    // A reply that cannot be used gives a bad tape, whereas no reply at all gives not ready, as
    // for VOL300 above.
    EXPECT_EQ(answer->jobResult, LJR_BADTAPE);
    answer = labelAnswer(*client);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->formId, 2);
    EXPECT_EQ(answer->jobResult, 0);
    EXPECT_EQ(labelsPrinted(1).size(), 1u);
}

TEST_F(LabelPrinterTest, AJobThatCannotPrintAnswersNotReadyWithNoPrinterTraffic)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    // A failed assertion inside the lambda leaves the lambda and not the test, so the later cases
    // still run. The quiet wait after the answer catches a second answer for the same request.
    auto expectNotReady = [&](uint16_t formId) {
        const auto answer = printOne(*client, formId, "VOL400");
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->formId, formId);
        EXPECT_EQ(answer->jobResult, LJR_NOTREADY);
        EXPECT_FALSE(labelAnswer(*client, Quiet)) << "one answer";
    };

    setLabelValue("PrintLabels", "No");
    expectNotReady(1);

    setLabelValue("PrintLabels", "Yes");
    ServerSettings().LabelPrinterPort.set("");
    expectNotReady(2);
    EXPECT_TRUE(log.has(LogColor::Yellow, "LabelPrinterPort parameter for LabelPrinter is"));
    EXPECT_TRUE(log.has(LogColor::Grey, "Label Printing thread ended on port UNKNOWN"));

    // The device folder holds a link for COM7 alone, so this well-formed name finds no device and
    // the open fails.
    ServerSettings().LabelPrinterPort.set("COM9");
    expectNotReady(3);
    EXPECT_TRUE(log.has(LogColor::Red, "      The serial port COM9 could not be opened for label printing."));
    EXPECT_TRUE(log.has(LogColor::Red, "         The hardware port could not be located."));

    // These names are refused for their form: path separators, a drive prefix, or too great a
    // length. Several contain the name of the port that does exist, so a lookup that trimmed them
    // would reach the printer and show in the command check below.
    for (const char* refused : {"../COM7", "COM7/x", "C:COM7", "COM7COM7COM7COM7COM7COM7COM7COM7COM7"}) {
        SCOPED_TRACE(refused);
        ServerSettings().LabelPrinterPort.set(refused);
        expectNotReady(4);
    }
    EXPECT_TRUE(printer->commands().empty());
    EXPECT_EQ(LabelJobQueue().size(), 0u);
}

TEST_F(LabelPrinterTest, AStatusQueryIsEchoedAtOnceAndMakesNoJob)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    for (const char* text : {"TB", "tb", "Tb-query"}) {
        SCOPED_TRACE(text);
        std::vector<std::byte> request = buildLabelRequest(9, text);
        // The bytes before the text get a pattern, so the echo must return them unchanged while
        // clearing the three result fields. The first four bytes stay as built, since byte 0 is
        // the record type by which the request is recognised.
        for (size_t at = 4; at < LABEL_TEXT_AT; ++at)
            request[at] = std::byte{0x5A};
        client->send(request);
        const auto echo = client->receiveRecord();
        ASSERT_TRUE(echo.has_value());
        std::vector<std::byte> expected = request;
        for (const size_t at : {LABEL_ERRORINFO1_AT, LABEL_ERRORINFO2_AT, LABEL_JOBRESULT_AT})
            expected[at] = std::byte{0};
        EXPECT_EQ(*echo, expected);
    }
    // A short query keeps its own length.
    std::vector<std::byte> shortQuery = buildLabelRequest(10, "TB");
    shortQuery.resize(LABEL_TEXT_AT + 2);
    // A result other than zero is put in beforehand; otherwise the zero in the echo would not show
    // that the field is cleared.
    shortQuery[LABEL_JOBRESULT_AT] = std::byte{3};
    client->send(shortQuery);
    const auto echo = client->receiveRecord();
    ASSERT_TRUE(echo.has_value());
    EXPECT_EQ(echo->size(), shortQuery.size());
    EXPECT_EQ(std::to_integer<int>((*echo)[LABEL_JOBRESULT_AT]), 0);
    // The wait is meant to run out: neither an ended job nor a printer command may appear within
    // the quiet time.
    EXPECT_FALSE(waitUntil([&] { return jobsEnded() > 0 || !printer->commands().empty(); }, Quiet));
}

TEST_F(LabelPrinterTest, XoffHoldsTheBandsUntilXon)
{
    start();
    ServerFlags.set(SF_DEBUG);
    auto client = connect();
    ASSERT_TRUE(client);

    // The question holds the renderer before its bands: the printer says XOFF meanwhile.
    printer->setStatus(Status{0, 0, 24});
    client->sendLabelRequest(1, "OC0001");
    ASSERT_TRUE(waitForQuestions(1));
    ASSERT_TRUE(printer->sendXoff());
    // The answer is held back until the server has seen the XOFF. Otherwise bands could go out
    // before the busy state is known.
    ASSERT_TRUE(waitUntil([&] { return log.has(LogColor::Grey, "Printer Busy indicator set"); }));
    answerNext(PromptAnswer::Yes);
    EXPECT_FALSE(printer->waitFor(
        [](const auto& commands) {
            return std::any_of(commands.begin(), commands.end(),
                               [](const auto& command) { return command.kind == Kind::Band; });
        },
        Quiet))
        << "no band while the printer holds";
    ASSERT_TRUE(printer->sendXon());
    auto answer = labelAnswer(*client);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->jobResult, 0);
    EXPECT_EQ(labelsPrinted(1).size(), 1u);

    // A printer that never says XON again ends the label.
    client->sendLabelRequest(2, "OC0002");
    ASSERT_TRUE(waitForQuestions(2));
    ASSERT_TRUE(printer->sendXoff());
    ASSERT_TRUE(waitUntil([&] {
        const auto lines = log.texts(LogColor::Grey);
        // Log lines and questions add up over the test, so the second round waits for a count of
        // two.
        return std::count(lines.begin(), lines.end(), "Printer Busy indicator set") == 2;
    }));
    answerNext(PromptAnswer::Yes);
    answer = labelAnswer(*client);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->formId, 2);
    EXPECT_EQ(answer->jobResult, LJR_NOTREADY);
    // The second label was held before its first band, so the one label recorded is still the
    // first.
    EXPECT_EQ(printedLabels(printer->commands()).size(), 1u);
}

TEST_F(LabelPrinterTest, AClientThatLeavesDuringItsLabelGetsNothingAndTheNextJobRuns)
{
    start();
    auto leaving = connect();
    auto staying = connect();
    ASSERT_TRUE(leaving && staying);
    printer->setStatus(Status{0, 0, 24});
    leaving->sendLabelRequest(1, "OC0003");
    // The open question keeps the first job at a known point, so its client is sure to leave in
    // the middle of it and the second request is queued behind it.
    ASSERT_TRUE(waitForQuestions(1));
    staying->sendLabelRequest(2, "VOL500");
    leaving.reset();
    // The server must have dropped the session before the operator answers, or the label's answer
    // could still find its client.
    ASSERT_TRUE(waitUntil([&] { return context->ClientThreadList.size() == 1; }));
    answerNext(PromptAnswer::Yes);

    const auto answer = labelAnswer(*staying);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->formId, 2);
    EXPECT_EQ(answer->jobResult, 0);
    EXPECT_EQ(labelsPrinted(2).size(), 2u) << "the left client's label was printed all the same";
}

TEST_F(LabelPrinterTest, AtTheStopQueuedJobsEndWithoutAnswers)
{
    start();
    auto client = connect();
    ASSERT_TRUE(client);
    printer->setStatus(Status{0, 0, 24});
    client->sendLabelRequest(1, "OC0004");
    client->sendLabelRequest(2, "VOL600");
    client->sendLabelRequest(3, "VOL601");
    ASSERT_TRUE(waitForQuestions(1));
    // All three jobs have to be in the queue before the stop, the first of them held by its
    // question. No answer is queued, so the prompt can end only through its stop check, which it
    // makes about every 10 ms.
    ASSERT_TRUE(waitUntil([] { return LabelJobQueue().size() == 3; }));

    server->StopEvent.set();
    ASSERT_TRUE(server->waitEnded(std::chrono::seconds(30)));
    // With the pointer empty, TearDown does not stop the server a second time.
    server.reset();
    EXPECT_FALSE(labelAnswer(*client, Quiet));
    // The end line is logged by the thread of a job. The two waiting jobs are dropped without a
    // thread of their own, so they leave no line and the queue is empty.
    EXPECT_EQ(jobsEnded(), 1u) << "only the running job had started";
    EXPECT_EQ(LabelJobQueue().size(), 0u);
    EXPECT_TRUE(printedLabels(printer->commands()).empty());
}

} // namespace
} // namespace hgserver::testing
