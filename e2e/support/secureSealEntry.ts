// The sealing of a Secure Send message, bundled for the real web engine by its benchmark and its
// end-to-end test.
export { encryptSecureMessage } from "../../packages/core/src/features/secureSend/secureSendCrypto";
export { createWebCryptoPlatform } from "../../packages/core/src/platform/vault/webCryptoPlatform";
export { createWorkerSecureSealer } from "../../packages/app-shell/src/outbox/workerSecureSealer";
