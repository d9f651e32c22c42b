// The thread Secure Send messages are sealed on: the key derivation and the
// encryption of large attachments take seconds, which the window's own thread
// must not spend.
import { serveSealRequests, type SealPort } from "@corvanta/core/features/secureSend/sealRequests";
import { createWebCryptoPlatform } from "@corvanta/core/platform/vault/webCryptoPlatform";

serveSealRequests(self as unknown as SealPort, createWebCryptoPlatform());
