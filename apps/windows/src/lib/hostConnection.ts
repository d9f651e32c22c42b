import {
  installHostTransport,
  isHostedByShell,
  qwebchannelTransport,
} from "@corvanta/desktop-shared/platform/shell";

// Outside the shell there is no host: calls then fail instead of hanging.
if (isHostedByShell()) installHostTransport(qwebchannelTransport());
