export { Channel, hasHostTransport, installHostTransport, invoke, listen } from "./hostBridge";
export type { EventHandler, UnlistenFn } from "./hostBridge";
export type { HostTransport } from "./hostTransport";
export { isHostedByShell, qwebchannelTransport } from "./qwebchannelTransport";
export { DEEP_LINK_EVENT, getCurrent, onOpenUrl } from "./deepLink";
