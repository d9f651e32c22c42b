import { installHostTransport, qwebchannelTransport } from "@corvanta/desktop-shared/platform/shell";
import { createRoot } from "react-dom/client";

import { App } from "./App";

installHostTransport(qwebchannelTransport());

const root = document.getElementById("root");
if (root) createRoot(root).render(<App />);
