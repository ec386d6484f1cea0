#version 120
// The field's alpha is the summed falloff of the water, its red the share of the selected
// water. Water lies above the cut-off; the edge fades over one pixel of the field's gradient.
uniform sampler2D Field;
uniform float Cutoff;
uniform vec4 Color;

void main()
{
    vec4 field = texture2D(Field, gl_TexCoord[0].st);
    float width = max(fwidth(field.a), 0.001);
    float coverage = clamp((field.a - Cutoff) / width + 0.5, 0.0, 1.0);
    if (coverage <= 0.0)
        discard;
    float selected = clamp(field.r / max(field.a, 0.001), 0.0, 1.0);
    vec3 color = mix(Color.rgb, vec3(1.0, 1.0, 1.0), 0.5 * selected);
    gl_FragColor = vec4(color, Color.a * coverage);
}
