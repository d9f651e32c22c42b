// The thread a large literal (an attachment of megabytes) is decoded on: the
// window's own thread is busy enough taking the host's messages as they come.
import { serveLiteralDecoding, type DecodingPort } from "./literalDecoding";

serveLiteralDecoding(self as unknown as DecodingPort);
