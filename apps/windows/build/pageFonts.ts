import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";

import type { Plugin } from "vite";

interface Face {
  family: string;
  style: string; // the file's style name: "Regular", "SemiBold", "Italic", ...
  weight: number;
  italic: boolean;
  pkg: string;
  file: string; // the file's name inside its package
}

// The page's typefaces, bundled as TrueType files from their font packages.
const FACES: Face[] = [
  { family: "Archivo", style: "Light", weight: 300, italic: false, pkg: "archivo", file: "Archivo_300Light.ttf" },
  { family: "Archivo", style: "Regular", weight: 400, italic: false, pkg: "archivo", file: "Archivo_400Regular.ttf" },
  { family: "Archivo", style: "Medium", weight: 500, italic: false, pkg: "archivo", file: "Archivo_500Medium.ttf" },
  { family: "Archivo", style: "SemiBold", weight: 600, italic: false, pkg: "archivo", file: "Archivo_600SemiBold.ttf" },
  ...(
    [
      ["Regular", 400],
      ["Medium", 500],
      ["SemiBold", 600],
      ["Bold", 700],
    ] as const
  ).map(([style, weight]) => ({
    family: "BricolageGrotesque",
    style,
    weight,
    italic: false,
    pkg: "bricolage-grotesque",
    file: `BricolageGrotesque_${weight}${style}.ttf`,
  })),
  {
    family: "InstrumentSerif",
    style: "Regular",
    weight: 400,
    italic: false,
    pkg: "instrument-serif",
    file: "InstrumentSerif_400Regular.ttf",
  },
  {
    family: "InstrumentSerif",
    style: "Italic",
    weight: 400,
    italic: true,
    pkg: "instrument-serif",
    file: "InstrumentSerif_400Regular_Italic.ttf",
  },
  { family: "Caveat", style: "Regular", weight: 400, italic: false, pkg: "caveat", file: "Caveat_400Regular.ttf" },
  { family: "Fraunces", style: "Regular", weight: 400, italic: false, pkg: "fraunces", file: "Fraunces_400Regular.ttf" },
  { family: "Fraunces", style: "Medium", weight: 500, italic: false, pkg: "fraunces", file: "Fraunces_500Medium.ttf" },
  {
    family: "Fraunces",
    style: "SemiBold",
    weight: 600,
    italic: false,
    pkg: "fraunces",
    file: "Fraunces_600SemiBold.ttf",
  },
];

const fontPath = (face: Face) => `fonts/${face.family}-${face.style}.ttf`;

function findFile(dir: string, name: string): string | undefined {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name);
    if (entry.isFile() && entry.name === name) return path;
    if (entry.isDirectory()) {
      const found = findFile(path, name);
      if (found) return found;
    }
  }
  return undefined;
}

export function fontFaceCss(): string {
  return FACES.map(
    (face) =>
      `@font-face{font-family:"${face.family}";src:url("/${fontPath(face)}") format("truetype");` +
      `font-weight:${face.weight};font-style:${face.italic ? "italic" : "normal"};font-display:swap}`,
  ).join("\n");
}

/** Puts the fonts under "/fonts/" in the build and declares them in the main page. */
export function pageFonts(nodeModules: string): Plugin {
  return {
    name: "corvanta-page-fonts",
    transformIndexHtml: {
      order: "post",
      handler(html, context) {
        if (!context.filename.endsWith("index.html")) return html;
        return html.replace("</head>", `<style>\n${fontFaceCss()}\n</style>\n</head>`);
      },
    },
    generateBundle() {
      for (const face of FACES) {
        const packageDir = resolve(nodeModules, "@expo-google-fonts", face.pkg);
        const source = findFile(packageDir, face.file);
        if (!source) this.error(`font file ${face.file} is missing from @expo-google-fonts/${face.pkg}`);
        this.emitFile({ type: "asset", fileName: fontPath(face), source: readFileSync(source) });
      }
    },
  };
}
